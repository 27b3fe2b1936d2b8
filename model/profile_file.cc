// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/profile_file.h"

#include <utility>

#include "model/lines.h"
#include "model/stationing.h"

namespace {

// Turns profile lines into records, up to the first fault. ReadProfile hands ReadAllLines a
// callback that parses a line through ParseGradeLine and appends the record when the result is 0;
// another result ends the reading and becomes the cause in the Error. The keyword is matched here
// without regard to ASCII case, so "bpd" passes and "BPD1" fails on its length.
bool IsGradeKeyword(std::string_view item) {
  constexpr std::string_view kKeyword = "BPD";
  if (item.size() != kKeyword.size()) return false;
  for (size_t i = 0; i < item.size(); ++i) {
    const char c = item[i] >= 'a' && item[i] <= 'z' ? static_cast<char>(item[i] - 'a' + 'A') : item[i];
    if (c != kKeyword[i]) return false;
  }
  return true;
}

// Fills point from a line that is not blank; returns the number of its
// fault, 0 when it has none.
int ParseGradeLine(std::string& line, ProfileLine& point) {
  for (char& c : line)
    if (c == ',') c = '\t';
  CLineCursor cursor(line);
  std::string_view keyword, station, elevation, radius;
  if (!cursor.ReadItem(keyword) || !IsGradeKeyword(keyword)) return Message::ProfileBadKeyword;
  if (!cursor.ReadItem(station)) return Message::ProfileNoStation;
  Station parsed;
  if (!ParseStation(station, parsed)) return Message::ProfileBadStation;
  if (!cursor.ReadItem(elevation)) return Message::ProfileNoElevation;
  if (!ParseNumber(elevation, point.elevation)) return Message::ProfileBadElevation;
  // R may be absent: ReadItem then fails and radius keeps its 0. An item that is there but does
  // not parse is a fault, so "5000m" is not taken for a missing R.
  if (cursor.ReadItem(radius) && !ParseNumber(radius, point.radius)) return Message::ProfileBadRadius;
  if (!cursor.AtEnd()) return Message::ProfileSurplusData;
  point.station = station;
  return 0;
}

}  // namespace

std::optional<Error> ReadProfile(CLineReader& lines, std::vector<ProfileLine>& points) {
  // Clears the records of an earlier call; after a fault, points holds the good lines above it.
  points.clear();
  const LinesRead read = ReadAllLines(lines, [&](std::string& line) {
    ProfileLine point;
    point.line = lines.LineNumber();
    const int fault = ParseGradeLine(line, point);
    if (fault == 0) points.push_back(std::move(point));
    return fault;
  });
  if (read.end == LinesRead::End::Unreadable) return Error{Message::OpenFailed, 0, 0, lines.Name(), {}};
  if (read.end == LinesRead::End::Faulty)
    return Error{Message::ProfileFaultyLine, read.fault, read.line, lines.Name(), {}};
  return std::nullopt;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/reader.h"

#include <cmath>
#include <utility>

#include "base/files.h"
#include "model/lines.h"

const std::map<std::string, std::int32_t> keywordTable = {
    {"SE", PointKind::End},           {"QD", PointKind::End},
    {"ZD", PointKind::End},           {"JD", PointKind::Intersection},
    {"IP", PointKind::Intersection},  {"JDA", PointKind::IntersectionA},
    {"IPA", PointKind::IntersectionA}, {"CE", PointKind::Centre},
    {"CEA", PointKind::CentreA},
};

namespace {

// The items of text, separated by white space.
std::vector<std::string_view> Items(std::string_view text) {
  std::vector<std::string_view> items;
  CLineCursor cursor(text);
  for (std::string_view item; cursor.ReadItem(item);) items.push_back(item);
  return items;
}

Station StationOf(std::string_view text) {
  Station station;
  if (!ParseStation(text, station)) throw Message::BadStation;
  return station;
}

// BACK = AHEAD, with or without blanks around the "=".
void ParseEquation(std::string_view rest, StationEquation& equation) {
  const size_t equals = rest.find('=');
  if (equals == std::string_view::npos) throw Message::BadEquation;
  const std::vector<std::string_view> back = Items(rest.substr(0, equals));
  const std::vector<std::string_view> ahead = Items(rest.substr(equals + 1));
  if (back.size() != 1 || ahead.empty()) throw Message::BadEquation;
  equation.back = StationOf(back.front());
  equation.ahead = StationOf(ahead.front());
  if (ahead.size() > 1) throw Message::SurplusData;
}

void ParsePoint(IntersectionPoint& record, std::string& station, CLineCursor& cursor);

}  // namespace

void ParseLine(DataLine& record, std::string& line) {
  for (char& c : line)
    if (c == ',') c = '\t';
  CLineCursor cursor(line);
  std::string_view item;
  if (!cursor.ReadItem(item)) throw Message::NoData;
  std::string keyword(item);
  for (char& c : keyword)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (keyword == "DL") {
    record.kind = DataLine::Kind::Equation;
    ParseEquation(cursor.Rest(), record.equation);
    return;
  }
  auto found = keywordTable.find(keyword);
  if (found == keywordTable.end()) throw Message::BadKeyword;
  record.kind = DataLine::Kind::Point;
  record.point.kind = found->second;
  ParsePoint(record.point, record.station, cursor);
}

namespace {

void ParsePoint(IntersectionPoint& record, std::string& station, CLineCursor& cursor) {
  double x = 0, y = 0;
  if (cursor.ReadNumber(x) != CLineCursor::Number::Read) throw Message::BadCoordinates;
  if (cursor.ReadNumber(y) != CLineCursor::Number::Read) throw Message::BadCoordinates;
  record.point = Point_2(x, y);

  // A value that stands on the line but is not a number is an error, never
  // an absent value.
  CLineCursor::Number read = CLineCursor::Number::End;
  if (record.kind == PointKind::End) {
    record.kind = PointKind::Centre;
    std::string_view item;
    if (cursor.ReadItem(item)) station = item;
  } else {
    read = cursor.ReadNumber(record.radius);
    if (read == CLineCursor::Number::Read) {
      read = cursor.ReadNumber(record.lengthIn);
      if (read == CLineCursor::Number::Read) {
        record.lengthOut = record.lengthIn;
        read = cursor.ReadNumber(record.lengthOut);
      }
    }
  }
  record.radius = -record.radius;
  if (read == CLineCursor::Number::Bad || !cursor.AtEnd()) throw Message::SurplusData;

  // A spiral length below zero is wrong data (a minus typed for the sense,
  // which the radius carries); -0 is a zero. A parameters are squared into
  // lengths below, so their sign does not matter.
  const bool lengths = record.kind == PointKind::Intersection || record.kind == PointKind::Centre;
  if (lengths && (record.lengthIn < 0 || record.lengthOut < 0)) throw Message::BadCoordinates;

  if (record.kind == PointKind::IntersectionA || record.kind == PointKind::CentreA) {
    double r = std::fabs(record.radius);
    if (IsZeroLength(r)) {
      record.lengthIn = 0;
      record.lengthOut = 0;
    } else {
      record.lengthIn = record.lengthIn * record.lengthIn / r;
      record.lengthOut = record.lengthOut * record.lengthOut / r;
    }
    record.kind = record.kind == PointKind::IntersectionA ? PointKind::Intersection
                                                           : PointKind::Centre;
  }
}

// The lines of one file into a PointFile, each as it is read.
class CLineTaker {
 public:
  explicit CLineTaker(PointFile& file) : file(file) {}

  // Takes a data line, the lineCount-th of the file; throws the message
  // number of its fault.
  void Take(std::string& line) {
    DataLine record;
    ParseLine(record, line);
    if (record.kind == DataLine::Kind::Equation) return TakeEquation(record.equation);
    if (!record.station.empty()) TakeStart(record.station);
    file.points.push_back(record.point);
  }

 private:
  // Only the start point carries a station.
  void TakeStart(const std::string& text) {
    if (!file.points.empty()) throw Message::SurplusData;
    file.stationing.start = StationOf(text);
    file.stationing.startLine = file.lineCount;
    numbering = CStationing(file.stationing.start);
  }

  void TakeEquation(StationEquation& equation) {
    if (file.points.empty()) throw Message::EquationBeforeStart;
    equation.line = file.lineCount;
    if (const int fault = numbering.Add(equation)) throw fault;
    file.stationing.equations.push_back(equation);
  }

  PointFile& file;
  // The equations so far, so that each is checked as it is read.
  CStationing numbering;
};

// The lines of reader into file; unreadable is the error of a source that
// fails on the way.
std::optional<Error> ReadLines(CLineReader& reader, const Error& unreadable, PointFile& file) {
  file.lineCount = 0;
  CLineTaker taker(file);
  const LinesRead read = ReadAllLines(reader, [&](std::string& line) {
    file.lineCount = reader.LineNumber();
    try {
      taker.Take(line);
    } catch (int n) {
      return n;
    }
    return 0;
  });
  file.lineCount = reader.LineNumber();
  if (read.end == LinesRead::End::Unreadable) return unreadable;
  if (read.end == LinesRead::End::Faulty) return Error{Message::FaultyLine, read.fault, read.line, {}, {}};
  return std::nullopt;
}

}  // namespace

std::optional<Error> ReadPointFile(const std::filesystem::path& path, PointFile& file) {
  file.lineCount = 0;
  CLineReader reader(path);
  return ReadLines(reader, Error{Message::OpenFailed, 0, 0, PathText(path), {}}, file);
}

std::optional<Error> ReadPointText(std::string_view text, PointFile& file) {
  CLineReader reader(text, {});
  return ReadLines(reader, Error{}, file);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/surveyed_points.h"

#include <charconv>

#include "model/lines.h"

namespace {

constexpr size_t kFields = 5;  // NAME,CODE,x,y,h

// The one item of a field, empty when it has none; false when it holds
// more than one.
bool OneItem(std::string_view field, std::string_view& item) {
  CLineCursor cursor(field);
  item = {};
  cursor.ReadItem(item);
  return cursor.AtEnd();
}

bool IsCoordinate(std::string_view field, double& value) {
  std::string_view item;
  return OneItem(field, item) && ParseNumber(item, value);
}

// An empty h is no height.
bool ReadHeight(std::string_view item, std::optional<double>& h) {
  if (item.empty()) return true;
  double value = 0;
  if (!ParseNumber(item, value)) return false;
  h = value;
  return true;
}

// NAME x y [h]. The parses return the number of the line's fault, 0 when
// it has none. A line that the line reader cut short is always faulty: the
// cut stands in a number, or every field after the name or code is gone.
int ParseItems(std::string_view line, SurveyedPoint& point) {
  CLineCursor cursor(line);
  std::string_view name, x, y, h;
  cursor.ReadItem(name);
  if (!cursor.ReadItem(x) || !cursor.ReadItem(y) || !ParseNumber(x, point.x) || !ParseNumber(y, point.y))
    return Message::SurveyBadCoordinates;
  if (cursor.ReadItem(h) && !ReadHeight(h, point.h)) return Message::SurveyBadHeight;
  if (!cursor.AtEnd()) return Message::SurveySurplusData;
  point.name = name;
  return 0;
}

// NAME,CODE,x,y,h: exactly five fields, so that a line that left out the
// code does not shift its coordinates into the wrong fields.
int ParseFields(std::string_view line, SurveyedPoint& point) {
  std::string_view fields[kFields];
  size_t count = 0;
  for (size_t from = 0;;) {
    if (count == kFields) return Message::SurveyBadFields;
    const size_t comma = line.find(',', from);
    fields[count++] = line.substr(from, comma == std::string_view::npos ? comma : comma - from);
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  if (count != kFields) return Message::SurveyBadFields;
  std::string_view name, code, h;
  if (!OneItem(fields[0], name) || !OneItem(fields[1], code)) return Message::SurveyBadFields;
  if (name.empty()) return Message::SurveyNoName;
  if (!IsCoordinate(fields[2], point.x) || !IsCoordinate(fields[3], point.y))
    return Message::SurveyBadCoordinates;
  if (!OneItem(fields[4], h) || !ReadHeight(h, point.h)) return Message::SurveyBadHeight;
  point.name = name;
  return 0;
}

std::string LineText(std::int64_t line) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, line).ptr;
  return std::string(digits, end);
}

}  // namespace

std::optional<Error> ReadSurvey(CLineReader& lines, std::vector<SurveyedPoint>& points) {
  points.clear();
  const LinesRead read = ReadAllLines(lines, [&](std::string& line) {
    SurveyedPoint& point = points.emplace_back();
    point.line = lines.LineNumber();
    const bool fields = line.find(',') != std::string::npos;
    const int fault = fields ? ParseFields(line, point) : ParseItems(line, point);
    if (fault) points.pop_back();
    return fault;
  });
  const std::string& path = lines.Name();
  switch (read.end) {
    case LinesRead::End::Unreadable:
      return Error{Message::SurveyOpenFailed, 0, 0, path, {path}};
    case LinesRead::End::Faulty:
      return Error{read.fault, 0, read.line, path, {path, LineText(read.line)}};
    case LinesRead::End::Done:
      break;
  }
  if (points.empty()) return Error{Message::SurveyNoPoints, 0, 0, path, {path}};
  return std::nullopt;
}

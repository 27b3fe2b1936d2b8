// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/stationing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// How far beyond the start or the end of the line a station may lie and
// still be its end: half of the last decimal the station texts show.
constexpr double kEndTolerance = 0.0005;

constexpr double kOpenEnd = std::numeric_limits<double>::infinity();

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the run of digits at pos.
size_t DigitsEnd(std::string_view text, size_t pos) {
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  return pos;
}

EquationKind KindOf(double back, double ahead) {
  if (back > ahead) return EquationKind::Long;
  if (back < ahead) return EquationKind::Short;
  return EquationKind::None;
}

}  // namespace

bool ParseStation(std::string_view text, Station& station) {
  size_t pos = 0;
  while (pos < text.size() && IsLetter(text[pos])) ++pos;
  const std::string_view prefix = text.substr(0, pos);
  const size_t kilometresEnd = DigitsEnd(text, pos);
  if (kilometresEnd == pos) return false;
  // The digits of the value in metres, read once as one number so that it
  // is the double nearest to what is written.
  std::string number(text.substr(pos, kilometresEnd - pos));
  pos = kilometresEnd;
  if (pos < text.size() && text[pos] == '+') {
    const size_t metresEnd = DigitsEnd(text, pos + 1);
    if (metresEnd - (pos + 1) != 3) return false;
    number.append(text.substr(pos + 1, 3));
    pos = metresEnd;
  } else if (!prefix.empty()) {
    return false;  // K1500 is no station text
  }
  if (pos < text.size() && text[pos] == '.') {
    const size_t decimalsEnd = DigitsEnd(text, pos + 1);
    if (decimalsEnd == pos + 1) return false;
    number.append(text.substr(pos, decimalsEnd - pos));
    pos = decimalsEnd;
  }
  if (pos != text.size()) return false;
  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                      std::chars_format::fixed);
  if (result.ec != std::errc() || !std::isfinite(value)) return false;
  // Letters are read in any case, as the keywords are.
  station.prefix.clear();
  for (char c : prefix) station.prefix += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  station.value = value;
  return true;
}

CStationing::CStationing(const std::optional<Station>& start) {
  std::string prefix(kDefaultPrefix);
  if (start && !start->prefix.empty()) prefix = start->prefix;
  segments.push_back(Segment{std::move(prefix), start ? start->value : 0.0, kOpenEnd, 0.0});
}

std::optional<Error> CStationing::Make(const StationingRecords& records, double length,
                                       CStationing& numbering) {
  CStationing made(records.start);
  for (const StationEquation& equation : records.equations) {
    if (const int cause = made.Add(equation)) return Error{Message::FaultyLine, cause, equation.line, {}, {}};
  }
  for (const Equation& equation : made.equations) {
    if (equation.distance > length + kEndTolerance)
      return Error{Message::FaultyLine, Message::EquationOutsideLine, equation.line, {}, {}};
  }
  made.End(length);
  made.given = records.Given();
  numbering = std::move(made);
  return std::nullopt;
}

int CStationing::Add(const StationEquation& equation) {
  const Segment& current = segments.back();
  const Station& back = equation.back;
  if (!back.prefix.empty() && back.prefix != current.prefix) return Message::StationPrefixMismatch;
  // BACK lies on the stretch numbered since the last equation, after it.
  const bool first = equations.empty();
  if (back.value < current.first) return first ? Message::EquationOutsideLine : Message::EquationOutOfOrder;
  if (back.value > current.last) return Message::EquationOutsideLine;
  if (!first && back.value == current.first) return Message::EquationOutOfOrder;
  // A station that an earlier stretch of the same prefix holds as well
  // comes twice along the line: an earlier 长链 repeats it.
  for (size_t k = 0; k + 1 < segments.size(); ++k) {
    const Segment& earlier = segments[k];
    if (earlier.prefix == current.prefix && earlier.first <= back.value && back.value <= earlier.last)
      return Message::EquationAmbiguous;
  }
  Equation made;
  made.back = Station{current.prefix, back.value};
  made.ahead = Station{equation.ahead.prefix.empty() ? current.prefix : equation.ahead.prefix,
                       equation.ahead.value};
  made.kind = KindOf(back.value, equation.ahead.value);
  made.length = std::fabs(back.value - equation.ahead.value);
  made.distance = current.distance + (back.value - current.first);
  made.line = equation.line;
  segments.back().last = back.value;
  segments.push_back(Segment{made.ahead.prefix, made.ahead.value, kOpenEnd, made.distance});
  equations.push_back(std::move(made));
  return 0;
}

void CStationing::End(double length) {
  Segment& last = segments.back();
  last.last = last.first + (length - last.distance);
}

CStationing::Value CStationing::At(double distance) const {
  // The last segment that starts at or before distance.
  const auto after = std::upper_bound(segments.begin() + 1, segments.end(), distance,
                                      [](double d, const Segment& s) { return d < s.distance; });
  const Segment& segment = *(after - 1);
  const double along = distance - segment.distance;
  // 0 + along would turn a distance of -0 into 0.
  return Value{segment.first == 0 ? along : segment.first + along, segment.prefix};
}

std::vector<double> CStationing::Places(const Station& station) const {
  std::vector<double> places;
  for (size_t k = 0; k < segments.size(); ++k) {
    const Segment& segment = segments[k];
    if (!station.prefix.empty() && station.prefix != segment.prefix) continue;
    const double low = k == 0 ? segment.first - kEndTolerance : segment.first;
    const double high = k + 1 == segments.size() ? segment.last + kEndTolerance : segment.last;
    if (!(low <= station.value && station.value <= high)) continue;
    const double value = std::clamp(station.value, segment.first, segment.last);
    const double place = segment.distance + (value - segment.first);
    if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
  }
  return places;
}

std::optional<Error> CStationing::Distance(std::string_view text, double& distance) const {
  Station station;
  if (!ParseStation(text, station)) return Error{Message::FaultyLine, Message::BadStation, 0, {}, {}};
  const std::vector<double> places = Places(station);
  if (places.empty()) return Error{Message::FaultyLine, Message::StationOffLine, 0, {}, {}};
  if (places.size() > 1) return Error{Message::FaultyLine, Message::StationAmbiguous, 0, {}, {}};
  distance = places.front();
  return std::nullopt;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/format.h"

#include <algorithm>

#include <charconv>
#include <cctype>
#include <cmath>
#include <vector>

#include "model/kernel.h"
#include "model/stationing.h"

namespace {

// Where formatted text goes: a string that grows, or a room of fixed size
// that counts what would not fit.
class CStringSink {
 public:
  explicit CStringSink(std::string& out) : out(out) {}
  void Put(std::string_view text) { out += text; }
  void Fill(size_t n, char c) { out.append(n, c); }

 private:
  std::string& out;
};

class CRoomSink {
 public:
  CRoomSink(char* at, size_t room) : at(at), end(at + room) {}
  void Put(std::string_view text) {
    if (text.size() <= static_cast<size_t>(end - at)) at = std::copy(text.begin(), text.end(), at);
    else Overflow(text.size());
  }
  void Fill(size_t n, char c) {
    if (n <= static_cast<size_t>(end - at)) at = std::fill_n(at, n, c);
    else Overflow(n);
  }
  // The text's length, or, when it did not fit, the room it needs.
  size_t Length(const char* start) const { return static_cast<size_t>(at - start) + missing; }

 private:
  void Overflow(size_t n) {
    missing += n - static_cast<size_t>(end - at);
    at = end;
  }
  char* at;
  char* end;
  size_t missing = 0;
};

char SignOf(bool negative, const FormatPiece& directive) {
  if (negative) return '-';
  if (directive.plus) return '+';
  if (directive.space) return ' ';
  return 0;
}

// Puts body with its sign and the given leading zeros, padded to the
// width: spaces on the left, on the right with '-', or zeros between sign
// and digits for a number with '0'.
template <typename Sink>
void Pad(Sink& out, const FormatPiece& directive, char sign, size_t leadingZeros, std::string_view body,
         bool zeros) {
  const size_t length = body.size() + leadingZeros + (sign ? 1 : 0);
  const size_t width = directive.width > 0 ? static_cast<size_t>(directive.width) : 0;
  const size_t fill = width > length ? width - length : 0;
  const bool zeroFill = !directive.left && zeros && directive.zero;
  if (!directive.left && !zeroFill) out.Fill(fill, ' ');
  if (sign) out.Put(std::string_view(&sign, 1));
  out.Fill(leadingZeros + (zeroFill ? fill : 0), '0');
  out.Put(body);
  if (directive.left) out.Fill(fill, ' ');
}

template <typename Sink>
void PutInt(Sink& out, const FormatPiece& directive, long long value) {
  const unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  std::string_view body(digits, static_cast<size_t>(end - digits));
  // A precision is the least number of digits, and turns the zero flag off.
  if (directive.precision == 0 && magnitude == 0) body = std::string_view();
  size_t leadingZeros = 0;
  if (directive.precision > 0 && body.size() < static_cast<size_t>(directive.precision))
    leadingZeros = static_cast<size_t>(directive.precision) - body.size();
  Pad(out, directive, SignOf(value < 0, directive), leadingZeros, body, directive.precision < 0);
}

// An int's value as printf's %X writes it: the bits of an unsigned int in
// upper-case hexadecimal, without sign.
template <typename Sink>
void PutHex(Sink& out, const FormatPiece& directive, long long value) {
  char digits[16];
  char* end = std::to_chars(digits, digits + sizeof digits, static_cast<unsigned>(value), 16).ptr;
  for (char* c = digits; c != end; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  std::string_view body(digits, static_cast<size_t>(end - digits));
  if (directive.precision == 0 && value == 0) body = std::string_view();
  size_t leadingZeros = 0;
  if (directive.precision > 0 && body.size() < static_cast<size_t>(directive.precision))
    leadingZeros = static_cast<size_t>(directive.precision) - body.size();
  Pad(out, directive, 0, leadingZeros, body, directive.precision < 0);
}

template <typename Sink>
void PutFixed(Sink& out, const FormatPiece& directive, double value) {
  const char sign = SignOf(std::signbit(value), directive);
  if (!std::isfinite(value)) {
    Pad(out, directive, sign, 0, std::isnan(value) ? "nan" : "inf", false);
    return;
  }
  const int precision = directive.precision < 0 ? 6 : directive.precision;
  // The largest double has 309 integer digits; the usual precisions fit
  // the buffer on the stack.
  constexpr size_t kIntegerDigits = 320;
  char local[kIntegerDigits + 64];
  std::vector<char> large;
  char* digits = local;
  size_t size = sizeof local;
  if (static_cast<size_t>(precision) + kIntegerDigits > size) {
    large.resize(static_cast<size_t>(precision) + kIntegerDigits);
    digits = large.data();
    size = large.size();
  }
  const auto result = std::to_chars(digits, digits + size, std::fabs(value), std::chars_format::fixed, precision);
  Pad(out, directive, sign, 0, std::string_view(digits, static_cast<size_t>(result.ptr - digits)), true);
}

int ReadNumber(std::string_view format, size_t& i) {
  int n = 0;
  while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
    if (n < 100000) n = n * 10 + (format[i] - '0');
    ++i;
  }
  return n;
}

bool IsConversion(char c) {
  return c == 'd' || c == 'i' || c == 'X' || c == 'f' || c == 'F' || c == 's';
}

// Reads the piece of format that starts at i and moves i past it; false
// at the format's end. "%%" ends a literal with its one '%'; a conversion
// this formatter does not know is part of the literal; a directive cut
// off by the end of the format is dropped.
bool NextPiece(std::string_view format, size_t& i, FormatPiece& piece) {
  if (i >= format.size()) return false;
  piece = FormatPiece();
  const size_t start = i;
  size_t percent = format.find('%', i);
  while (true) {
    if (percent == std::string_view::npos) {
      piece.literal = format.substr(start);
      i = format.size();
      return true;
    }
    size_t at = percent + 1;
    if (at < format.size() && format[at] == '%') {
      piece.literal = format.substr(start, at - start);
      i = at + 1;
      return true;
    }
    FormatPiece directive;
    for (; at < format.size(); ++at) {
      const char c = format[at];
      if (c == '-') directive.left = true;
      else if (c == '0') directive.zero = true;
      else if (c == '+') directive.plus = true;
      else if (c == ' ') directive.space = true;
      else break;
    }
    directive.width = ReadNumber(format, at);
    if (at < format.size() && format[at] == '.') {
      ++at;
      directive.precision = ReadNumber(format, at);
    }
    while (at < format.size() && (format[at] == 'l' || format[at] == 'h')) ++at;
    if (at == format.size()) {
      piece.literal = format.substr(start, percent - start);
      i = format.size();
      return true;
    }
    if (IsConversion(format[at])) {
      piece = directive;
      piece.literal = format.substr(start, percent - start);
      piece.conversion = format[at];
      i = at + 1;
      return true;
    }
    // Copied as it stands, with the text that follows it.
    percent = format.find('%', at + 1);
  }
}

// Puts the piece's literal and its conversion of the next argument.
template <typename Sink>
void PutPiece(Sink& out, const FormatPiece& piece, const FormatArg*& next, const FormatArg* end) {
  out.Put(piece.literal);
  if (!piece.conversion) return;
  const FormatArg* arg = next != end ? next++ : nullptr;
  const auto kind = arg ? arg->kind : FormatArg::Kind::Text;
  switch (piece.conversion) {
    case 'd':
    case 'i':
      PutInt(out, piece, kind == FormatArg::Kind::Int ? arg->integer : 0);
      break;
    case 'X':
      PutHex(out, piece, kind == FormatArg::Kind::Int ? arg->integer : 0);
      break;
    case 'f':
    case 'F':
      PutFixed(out, piece, kind == FormatArg::Kind::Double ? arg->real : 0.0);
      break;
    default: {
      std::string_view text = arg && kind == FormatArg::Kind::Text ? arg->text : std::string_view();
      if (piece.precision >= 0 && text.size() > static_cast<size_t>(piece.precision))
        text = text.substr(0, static_cast<size_t>(piece.precision));
      Pad(out, piece, 0, 0, text, false);
      break;
    }
  }
}

}  // namespace

size_t FormatAppend(std::string& out, std::string_view format, std::initializer_list<FormatArg> args) {
  const size_t before = out.size();
  CStringSink sink(out);
  const FormatArg* next = args.begin();
  FormatPiece piece;
  size_t i = 0;
  while (NextPiece(format, i, piece)) PutPiece(sink, piece, next, args.end());
  return out.size() - before;
}

CFormat::CFormat(std::string_view format) : text(format) {
  FormatPiece piece;
  size_t i = 0;
  while (NextPiece(text, i, piece)) pieces.push_back(piece);
}

size_t CFormat::Append(std::string& out, std::initializer_list<FormatArg> args) const {
  const size_t before = out.size();
  CStringSink sink(out);
  const FormatArg* next = args.begin();
  for (const FormatPiece& piece : pieces) PutPiece(sink, piece, next, args.end());
  return out.size() - before;
}

size_t CFormat::Write(char* at, size_t room, std::initializer_list<FormatArg> args) const {
  CRoomSink sink(at, room);
  const FormatArg* next = args.begin();
  for (const FormatPiece& piece : pieces) PutPiece(sink, piece, next, args.end());
  return sink.Length(at);
}

size_t FormatToBuffer(std::string& destination, std::string_view format,
                      std::initializer_list<FormatArg> args) {
  destination.clear();
  return FormatAppend(destination, format, args);
}

std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string text;
  FormatAppend(text, format, args);
  return text;
}

void AppendStation(std::string& out, double distance) {
  // Not a distance: shown as the C library shows it, without a split.
  static const CFormat kNotFinite("%f");
  if (!std::isfinite(distance)) {
    kNotFinite.Append(out, {distance});
    return;
  }
  // The tail is the metre digits, the point and the decimals of %08.3lf,
  // less its trailing zeros and then a bare point; the head is the rest,
  // and a '+' stands between them.
  static const CFormat kNumber("%08.3lf");
  kNumber.Append(out, {distance});
  const size_t split = out.size() - 7;
  size_t kept = out.find_last_not_of('0');
  if (out[kept] == '.') --kept;
  out.resize(kept + 1);
  out.insert(split, 1, '+');
}

std::string FormatStation(double distance) {
  std::string text;
  AppendStation(text, distance);
  return text;
}

void AppendDms(std::string& out, double angle) {
  const double a = std::fabs(angle);
  const double S = a * 180 / pi * 3600;
  if (S < 2147483648.0) {
    static const CFormat kPositive("%0dd%02d'%0.2lf\""), kNegative("-%0dd%02d'%0.2lf\"");
    const int n = static_cast<int>(S);
    const int D = n / 3600;
    const int M = n / 60 - n / 3600 * 60;
    (angle < 0 ? kNegative : kPositive).Append(out, {D, M, S - 3600.0 * D - 60.0 * M});
    return;
  }
  // Beyond the range of a 32-bit count of arc-seconds the same split is
  // done in double precision; a non-number is shown as the C library would.
  if (!std::isfinite(S)) {
    FormatAppend(out, angle < 0 ? "-%fd00'%0.2lf\"" : "%fd00'%0.2lf\"", {S, S});
    return;
  }
  // fmod is exact, so the minutes and seconds stay in range.
  const double n = std::trunc(S);
  const double withinDegree = std::fmod(n, 3600.0);
  const double D = (n - withinDegree) / 3600;
  const double M = std::floor(withinDegree / 60);
  const double s = (S - n) + (withinDegree - 60 * M);
  FormatAppend(out, angle < 0 ? "-%.0fd%02.0f'%0.2lf\"" : "%.0fd%02.0f'%0.2lf\"", {D, M, s});
}

std::string FormatDms(double angle) {
  std::string text;
  AppendDms(text, angle);
  return text;
}

// ---------------------------------------------------------------------------
// Texts of the tables, the plan and LandXML.

namespace {

// Whether a formatted number shows as zero ("0.000", "-0.000").
bool ShowsZero(const std::string& text) { return text.find_first_not_of("-0.") == std::string::npos; }

}  // namespace

std::string FixedText(double value, int decimals) {
  char format[] = "%.0f";
  format[2] = static_cast<char>('0' + std::clamp(decimals, 0, 9));
  std::string text;
  FormatToBuffer(text, format, {value});
  if (!text.empty() && text[0] == '-' && ShowsZero(text)) text.erase(0, 1);
  return text;
}

namespace {

// Seconds of arc of an angle, rounded once to a whole number; false when
// there is no such number of degrees that fits an int.
bool WholeSeconds(double angle, long long& seconds) {
  const double s = angle * 180 / pi * 3600;
  if (!(std::fabs(s) < 3600.0 * 2147483647.0)) return false;
  seconds = static_cast<long long>(std::nearbyint(s));
  return true;
}

std::string DmsFromSeconds(long long seconds, bool negative) {
  std::string text;
  FormatToBuffer(text, "%s%d°%02d′%02d″",
                 {negative ? "-" : "", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60)});
  return text;
}

}  // namespace

std::string StationText(double station) { return StationText(station, kDefaultPrefix); }

std::string StationText(const CStationing& numbering, double distance) {
  const CStationing::Value station = numbering.At(distance);
  return StationText(station.value, station.prefix);
}

std::string EquationText(const CStationing::Equation& equation) {
  return StationText(equation.back.value, equation.back.prefix) + "=" +
         StationText(equation.ahead.value, equation.ahead.prefix);
}

std::string StationText(double station, std::string_view prefix) {
  std::string number;
  if (!std::isfinite(station)) {
    FormatToBuffer(number, "%.3f", {station});
    return number;
  }
  // At least "ddd.ddd": the metres within the kilometre always have three
  // digits, whatever stands before them is the kilometres.
  FormatToBuffer(number, "%07.3f", {std::fabs(station)});
  const size_t split = number.size() - 7;
  std::string text = station < 0 && !ShowsZero(number) ? "-" : "";
  text += prefix;
  text += split == 0 ? std::string("0") : number.substr(0, split);
  text += '+';
  text += number.substr(split);
  return text;
}

std::string AngleText(double angle) {
  long long seconds = 0;
  if (!WholeSeconds(std::fabs(angle), seconds)) return std::string();
  return DmsFromSeconds(seconds, angle < 0 && seconds != 0);
}

std::string AzimuthText(double azimuth) {
  long long seconds = 0;
  if (!WholeSeconds(azimuth, seconds)) return std::string();
  constexpr long long kTurn = 360 * 3600;
  seconds %= kTurn;
  if (seconds < 0) seconds += kTurn;
  return DmsFromSeconds(seconds, false);
}


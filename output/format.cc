#include "output/format.h"

#include <algorithm>

#include <charconv>
#include <cmath>
#include <vector>

#include "model/kernel.h"

namespace {

struct Directive {
  bool left = false, zero = false, plus = false, space = false;
  int width = 0;
  int precision = -1;
};

char SignOf(bool negative, const Directive& directive) {
  if (negative) return '-';
  if (directive.plus) return '+';
  if (directive.space) return ' ';
  return 0;
}

// Appends body with its sign, padded to the width: spaces on the left, on
// the right with '-', or zeros between sign and digits for a number with
// '0'.
void Pad(std::string& out, const Directive& directive, char sign, std::string_view body,
         bool zeros) {
  const size_t length = body.size() + (sign ? 1 : 0);
  const size_t width = directive.width > 0 ? static_cast<size_t>(directive.width) : 0;
  const size_t fill = width > length ? width - length : 0;
  if (directive.left) {
    if (sign) out += sign;
    out += body;
    out.append(fill, ' ');
  } else if (zeros && directive.zero) {
    if (sign) out += sign;
    out.append(fill, '0');
    out += body;
  } else {
    out.append(fill, ' ');
    if (sign) out += sign;
    out += body;
  }
}

void AppendInt(std::string& out, const Directive& directive, long long value) {
  const unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  std::string body(static_cast<const char*>(digits), end);
  // A precision is the least number of digits, and turns the zero flag off.
  if (directive.precision == 0 && magnitude == 0) body.clear();
  if (directive.precision > 0 && body.size() < static_cast<size_t>(directive.precision))
    body.insert(0, static_cast<size_t>(directive.precision) - body.size(), '0');
  Pad(out, directive, SignOf(value < 0, directive), body, directive.precision < 0);
}

void AppendFixed(std::string& out, const Directive& directive, double value) {
  const char sign = SignOf(std::signbit(value), directive);
  if (!std::isfinite(value)) {
    Pad(out, directive, sign, std::isnan(value) ? "nan" : "inf", false);
    return;
  }
  const int precision = directive.precision < 0 ? 6 : directive.precision;
  // The largest double has 309 integer digits.
  std::vector<char> digits(static_cast<size_t>(precision) + 320);
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), std::fabs(value),
                                    std::chars_format::fixed, precision);
  Pad(out, directive, sign, std::string_view(digits.data(), static_cast<size_t>(result.ptr - digits.data())),
      true);
}

int ReadNumber(std::string_view format, size_t& i) {
  int n = 0;
  while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
    if (n < 100000) n = n * 10 + (format[i] - '0');
    ++i;
  }
  return n;
}

}  // namespace

size_t FormatAppend(std::string& out, std::string_view format, std::initializer_list<FormatArg> args) {
  const size_t before = out.size();
  const FormatArg* next = args.begin();
  size_t i = 0;
  while (i < format.size()) {
    const size_t percent = format.find('%', i);
    out.append(format.substr(i, percent == std::string_view::npos ? std::string_view::npos : percent - i));
    if (percent == std::string_view::npos) break;
    i = percent + 1;
    if (i < format.size() && format[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    Directive directive;
    for (; i < format.size(); ++i) {
      const char c = format[i];
      if (c == '-') directive.left = true;
      else if (c == '0') directive.zero = true;
      else if (c == '+') directive.plus = true;
      else if (c == ' ') directive.space = true;
      else break;
    }
    directive.width = ReadNumber(format, i);
    if (i < format.size() && format[i] == '.') {
      ++i;
      directive.precision = ReadNumber(format, i);
    }
    while (i < format.size() && (format[i] == 'l' || format[i] == 'h')) ++i;
    if (i == format.size()) break;
    const char conversion = format[i++];
    if (conversion != 'd' && conversion != 'i' && conversion != 'f' && conversion != 'F' &&
        conversion != 's') {
      out.append(format.substr(percent, i - percent));
      continue;
    }
    const FormatArg* arg = next != args.end() ? next++ : nullptr;
    const auto kind = arg ? arg->kind : FormatArg::Kind::Text;
    switch (conversion) {
      case 'd':
      case 'i':
        AppendInt(out, directive, kind == FormatArg::Kind::Int ? arg->integer : 0);
        break;
      case 'f':
      case 'F':
        AppendFixed(out, directive, kind == FormatArg::Kind::Double ? arg->real : 0.0);
        break;
      default: {
        std::string_view text = arg && kind == FormatArg::Kind::Text ? arg->text : std::string_view();
        if (directive.precision >= 0 && text.size() > static_cast<size_t>(directive.precision))
          text = text.substr(0, static_cast<size_t>(directive.precision));
        Pad(out, directive, 0, text, false);
        break;
      }
    }
  }
  return out.size() - before;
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

std::string FormatStation(double distance) {
  // Not a distance: shown as the C library shows it, without a split.
  if (!std::isfinite(distance)) return Format("%f", {distance});
  // The number format %08.3lf, built as the station rules build it.
  const std::string format = Format("%%0%0d.%0dlf", {8, 3});
  const std::string full = Format(format, {distance});
  // The tail is the metre digits, the point and the decimals, less its
  // trailing zeros and then a bare point; the head is the rest.
  const std::string_view head = std::string_view(full).substr(0, full.size() - 7);
  std::string_view tail = std::string_view(full).substr(full.size() - 7);
  const size_t kept = tail.find_last_not_of('0');
  if (kept != std::string_view::npos) tail = tail.substr(0, tail[kept] == '.' ? kept : kept + 1);
  return Format("%s+%s", {head, tail});
}

std::string FormatDms(double angle) {
  const double a = std::fabs(angle);
  const double S = a * 180 / pi * 3600;
  const std::string format =
      Format(angle < 0 ? "-%%0dd%%02d'%%0.%0dlf\"" : "%%0dd%%02d'%%0.%0dlf\"", {2});
  if (S < 2147483648.0) {
    const int n = static_cast<int>(S);
    const int D = n / 3600;
    const int M = n / 60 - n / 3600 * 60;
    return Format(format, {D, M, S - 3600.0 * D - 60.0 * M});
  }
  // Beyond the range of a 32-bit count of arc-seconds the same split is
  // done in double precision; a non-number is shown as the C library would.
  if (!std::isfinite(S)) return Format(angle < 0 ? "-%fd00'%0.2lf\"" : "%fd00'%0.2lf\"", {S, S});
  // fmod is exact, so the minutes and seconds stay in range.
  const double n = std::trunc(S);
  const double withinDegree = std::fmod(n, 3600.0);
  const double D = (n - withinDegree) / 3600;
  const double M = std::floor(withinDegree / 60);
  const double s = (S - n) + (withinDegree - 60 * M);
  return Format(angle < 0 ? "-%.0fd%02.0f'%0.2lf\"" : "%.0fd%02.0f'%0.2lf\"", {D, M, s});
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

std::string StationText(double station) {
  std::string number;
  if (!std::isfinite(station)) {
    FormatToBuffer(number, "%.3f", {station});
    return number;
  }
  // At least "ddd.ddd": the metres within the kilometre always have three
  // digits, whatever stands before them is the kilometres.
  FormatToBuffer(number, "%07.3f", {std::fabs(station)});
  const size_t split = number.size() - 7;
  std::string text = station < 0 && !ShowsZero(number) ? "-K" : "K";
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


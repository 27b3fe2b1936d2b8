#include "output/format.h"

#include <charconv>
#include <cmath>

#include "geometry/kernel.h"

namespace {

struct Spec {
  bool left = false, zero = false, plus = false, space = false;
  int width = 0;
  int precision = -1;
};

// Appends body (digits, without sign) with its sign, padded to the width.
void Pad(std::string& out, const Spec& spec, char sign, std::string_view body, bool numeric) {
  size_t length = body.size() + (sign ? 1 : 0);
  size_t fill = spec.width > 0 && static_cast<size_t>(spec.width) > length
                    ? static_cast<size_t>(spec.width) - length
                    : 0;
  if (spec.left) {
    if (sign) out += sign;
    out += body;
    out.append(fill, ' ');
  } else if (spec.zero && numeric) {
    if (sign) out += sign;
    out.append(fill, '0');
    out += body;
  } else {
    out.append(fill, ' ');
    if (sign) out += sign;
    out += body;
  }
}

char SignOf(bool negative, const Spec& spec) {
  if (negative) return '-';
  if (spec.plus) return '+';
  if (spec.space) return ' ';
  return 0;
}

void AppendInt(std::string& out, const Spec& spec, long long value) {
  char digits[24];
  unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  std::string_view body(digits, static_cast<size_t>(end - digits));
  std::string zeros;
  if (spec.precision >= 0) {
    if (spec.precision == 0 && magnitude == 0) body = std::string_view();
    if (body.size() < static_cast<size_t>(spec.precision)) {
      zeros.assign(static_cast<size_t>(spec.precision) - body.size(), '0');
      zeros += body;
      body = zeros;
    }
    Spec noZero = spec;
    noZero.zero = false;
    Pad(out, noZero, SignOf(value < 0, spec), body, true);
    return;
  }
  Pad(out, spec, SignOf(value < 0, spec), body, true);
}

void AppendFixed(std::string& out, const Spec& spec, double value) {
  const bool negative = std::signbit(value);
  const int precision = spec.precision < 0 ? 6 : spec.precision;
  if (!std::isfinite(value)) {
    Spec noZero = spec;
    noZero.zero = false;
    Pad(out, noZero, SignOf(negative, spec), std::isnan(value) ? "nan" : "inf", false);
    return;
  }
  // The largest double has 309 integer digits.
  char small[384];
  std::string large;
  char* first = small;
  char* last = small + sizeof small;
  if (precision > 60) {
    large.resize(static_cast<size_t>(precision) + 330);
    first = large.data();
    last = first + large.size();
  }
  auto result = std::to_chars(first, last, std::fabs(value), std::chars_format::fixed, precision);
  Pad(out, spec, SignOf(negative, spec), std::string_view(first, static_cast<size_t>(result.ptr - first)),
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

size_t FormatToBuffer(std::string& destination, std::string_view format,
                      std::initializer_list<FormatArg> args) {
  destination.clear();
  const FormatArg* next = args.begin();
  size_t i = 0;
  while (i < format.size()) {
    size_t percent = format.find('%', i);
    if (percent == std::string_view::npos) {
      destination.append(format.substr(i));
      break;
    }
    destination.append(format.substr(i, percent - i));
    i = percent + 1;
    if (i < format.size() && format[i] == '%') {
      destination += '%';
      ++i;
      continue;
    }
    Spec spec;
    for (; i < format.size(); ++i) {
      char c = format[i];
      if (c == '-') spec.left = true;
      else if (c == '0') spec.zero = true;
      else if (c == '+') spec.plus = true;
      else if (c == ' ') spec.space = true;
      else break;
    }
    spec.width = ReadNumber(format, i);
    if (i < format.size() && format[i] == '.') {
      ++i;
      spec.precision = ReadNumber(format, i);
    }
    while (i < format.size() && (format[i] == 'l' || format[i] == 'h')) ++i;
    if (i == format.size()) break;
    const char conversion = format[i++];
    if (next == args.end()) break;
    const FormatArg& arg = *next++;
    switch (conversion) {
      case 'd':
      case 'i':
        AppendInt(destination, spec, arg.kind == FormatArg::Kind::Int ? arg.integer : 0);
        break;
      case 'f':
      case 'F':
        AppendFixed(destination, spec, arg.kind == FormatArg::Kind::Double ? arg.real : 0.0);
        break;
      case 's': {
        std::string_view text = arg.kind == FormatArg::Kind::Text ? arg.text : std::string_view();
        if (spec.precision >= 0 && text.size() > static_cast<size_t>(spec.precision))
          text = text.substr(0, static_cast<size_t>(spec.precision));
        Spec noZero = spec;
        noZero.zero = false;
        Pad(destination, noZero, 0, text, false);
        break;
      }
      default:
        break;
    }
  }
  return destination.size();
}

std::string FormatStation(double distance) {
  std::string format, full, station;
  if (!std::isfinite(distance)) {
    // Not a distance: shown as the C library shows it, without a split.
    FormatToBuffer(station, "%f", {distance});
    return station;
  }
  FormatToBuffer(format, "%%0%0d.%0dlf", {8, 3});
  FormatToBuffer(full, format, {distance});
  // The tail is the metre digits, the point and the decimals.
  const size_t split = full.size() - 7;
  std::string head = full.substr(0, split);
  std::string tail = full.substr(split);
  const size_t kept = tail.find_last_not_of('0');
  if (kept != std::string::npos) tail.resize(tail[kept] == '.' ? kept : kept + 1);
  FormatToBuffer(station, "%s+%s", {head, tail});
  return station;
}

std::string FormatDms(double angle) {
  const double a = std::fabs(angle);
  const double S = a * 180 / pi * 3600;
  std::string format, text;
  FormatToBuffer(format, angle < 0 ? "-%%0dd%%02d'%%0.%0dlf\"" : "%%0dd%%02d'%%0.%0dlf\"", {2});
  if (S < 2147483648.0) {
    const int n = static_cast<int>(S);
    const int D = n / 3600;
    const int M = n / 60 - n / 3600 * 60;
    const double s = S - 3600.0 * D - 60.0 * M;
    FormatToBuffer(text, format, {D, M, s});
    return text;
  }
  // Beyond the range of a 32-bit count of arc-seconds the same split is
  // done in double precision; a non-number is shown as the C library would.
  if (!std::isfinite(S)) {
    FormatToBuffer(text, angle < 0 ? "-%fd00'%0.2lf\"" : "%fd00'%0.2lf\"", {S, S});
    return text;
  }
  // fmod is exact, so the minutes and seconds stay in range.
  const double n = std::trunc(S);
  const double withinDegree = std::fmod(n, 3600.0);
  const double D = (n - withinDegree) / 3600;
  const double M = std::floor(withinDegree / 60);
  const double s = (S - n) + (withinDegree - 60 * M);
  FormatToBuffer(text, angle < 0 ? "-%.0fd%02.0f'%0.2lf\"" : "%.0fd%02.0f'%0.2lf\"", {D, M, s});
  return text;
}

#include "output/format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geometry/kernel.h"
#include "output/record.h"

namespace {

struct Directive {
  bool left = false, zero = false, plus = false, space = false;
  int width = 0;
  int precision = -1;
};

// Appends body (digits, without sign) with its sign, padded to the width.
void Pad(Record& out, const Directive& directive, char sign, std::string_view body, bool numeric) {
  size_t length = body.size() + (sign ? 1 : 0);
  size_t fill = directive.width > 0 && static_cast<size_t>(directive.width) > length
                    ? static_cast<size_t>(directive.width) - length
                    : 0;
  if (!directive.left && !(directive.zero && numeric) && fill + length <= Record::kWindow) {
    // Right-aligned with spaces, the common case: straight into the text.
    char* field = out.Reserve();
    std::memset(field, ' ', Record::kWindow);
    if (sign) field[fill] = sign;
    std::memcpy(field + fill + (sign ? 1 : 0), body.data(), body.size());
    out.Commit(fill + length);
    return;
  }
  if (directive.left) {
    if (sign) out.Put(sign);
    out.Put(body);
    out.Fill(' ', fill);
  } else if (directive.zero && numeric) {
    if (sign) out.Put(sign);
    out.Fill('0', fill);
    out.Put(body);
  } else {
    out.Fill(' ', fill);
    if (sign) out.Put(sign);
    out.Put(body);
  }
}

char SignOf(bool negative, const Directive& directive) {
  if (negative) return '-';
  if (directive.plus) return '+';
  if (directive.space) return ' ';
  return 0;
}

// The fixed-point text of units with precision decimals (none for an
// integer) and its sign, padded to the width as printf pads a number.
void PutUnits(Record& out, const Directive& directive, char sign, std::uint64_t units, int precision) {
  const size_t body = fixed_point::UnitsLength(units, precision);
  const size_t length = body + (sign ? 1 : 0);
  const size_t width =
      directive.width > 0 && static_cast<size_t>(directive.width) > length ? static_cast<size_t>(directive.width) : length;
  if (width <= Record::kWindow) {
    // Straight into the text: the padding first, then the digits from the
    // right, then the sign in front of the digits or of the zeros.
    const bool zeros = directive.zero && !directive.left;
    char* field = out.Reserve();
    std::memset(field, zeros ? '0' : ' ', Record::kWindow);
    fixed_point::WriteUnits(units, precision, field + (directive.left ? length : width));
    if (sign) field[zeros || directive.left ? 0 : width - length] = sign;
    out.Commit(width);
    return;
  }
  char digits[48];
  fixed_point::WriteUnits(units, precision, digits + body);
  Pad(out, directive, sign, std::string_view(digits, body), true);
}

void AppendInt(Record& out, const Directive& directive, long long value) {
  char digits[24];
  unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  std::string_view body(digits, static_cast<size_t>(end - digits));
  std::string zeros;
  if (directive.precision >= 0) {
    if (directive.precision == 0 && magnitude == 0) body = std::string_view();
    if (body.size() < static_cast<size_t>(directive.precision)) {
      zeros.assign(static_cast<size_t>(directive.precision) - body.size(), '0');
      zeros += body;
      body = zeros;
    }
    Directive noZeros = directive;
    noZeros.zero = false;
    Pad(out, noZeros, SignOf(value < 0, directive), body, true);
    return;
  }
  Pad(out, directive, SignOf(value < 0, directive), body, true);
}

void AppendFixed(Record& out, const Directive& directive, double value) {
  const bool negative = std::signbit(value);
  const int precision = directive.precision < 0 ? 6 : directive.precision;
  if (!std::isfinite(value)) {
    Directive noZeros = directive;
    noZeros.zero = false;
    Pad(out, noZeros, SignOf(negative, directive), std::isnan(value) ? "nan" : "inf", false);
    return;
  }
  std::uint64_t units;
  if (fixed_point::RoundedUnits(std::fabs(value), precision, units)) {
    PutUnits(out, directive, SignOf(negative, directive), units, precision);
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
  Pad(out, directive, SignOf(negative, directive), std::string_view(first, static_cast<size_t>(result.ptr - first)),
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

// A format split once into its pieces: the literal text before each
// conversion, and the conversion itself.
struct Step {
  std::string_view literal;
  bool stop = false;   // nothing follows the literal
  char conversion = 0;  // 0: the literal ends in the '%' of a "%%"
  Directive directive;
};

struct ParsedFormat {
  const char* key = nullptr;
  std::string text;
  std::vector<Step> steps;
};

void Parse(ParsedFormat& parsed) {
  parsed.steps.clear();
  const std::string_view format(parsed.text);
  size_t i = 0;
  while (i < format.size()) {
    Step step;
    const size_t start = i;
    const size_t percent = format.find('%', i);
    if (percent == std::string_view::npos) {
      step.literal = format.substr(start);
      step.stop = true;
      parsed.steps.push_back(step);
      return;
    }
    step.literal = format.substr(start, percent - start);
    i = percent + 1;
    if (i < format.size() && format[i] == '%') {
      step.literal = format.substr(start, percent + 1 - start);  // with one '%'
      parsed.steps.push_back(step);
      ++i;
      continue;
    }
    Directive& directive = step.directive;
    for (; i < format.size(); ++i) {
      char c = format[i];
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
    if (i == format.size()) {
      step.stop = true;
      parsed.steps.push_back(step);
      return;
    }
    step.conversion = format[i++];
    parsed.steps.push_back(step);
  }
}

// The writers use a handful of formats over and over: each is parsed once
// per thread. An entry is found by the address of the format and confirmed
// by its text, so a format whose text changed is parsed again; two formats
// that share an entry take turns.
const ParsedFormat& Parsed(std::string_view format) {
  constexpr size_t kEntries = 64;
  thread_local ParsedFormat cache[kEntries];
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(format.data());
  ParsedFormat& entry = cache[(address ^ (address >> 6) ^ format.size()) % kEntries];
  if (entry.key == format.data() && entry.text.size() == format.size() &&
      std::memcmp(entry.text.data(), format.data(), format.size()) == 0)
    return entry;
  entry.key = format.data();
  entry.text.assign(format.data(), format.size());
  Parse(entry);
  return entry;
}

void FormatInto(Record& out, std::string_view format, std::initializer_list<FormatArg> args) {
  const FormatArg* next = args.begin();
  for (const Step& step : Parsed(format).steps) {
    out.Put(step.literal);
    if (step.stop) return;
    if (step.conversion == 0) continue;
    if (next == args.end()) return;
    const FormatArg& arg = *next++;
    const Directive& directive = step.directive;
    switch (step.conversion) {
      case 'd':
      case 'i':
        AppendInt(out, directive, arg.kind == FormatArg::Kind::Int ? arg.integer : 0);
        break;
      case 'f':
      case 'F':
        AppendFixed(out, directive, arg.kind == FormatArg::Kind::Double ? arg.real : 0.0);
        break;
      case 's': {
        std::string_view text = arg.kind == FormatArg::Kind::Text ? arg.text : std::string_view();
        if (directive.precision >= 0 && text.size() > static_cast<size_t>(directive.precision))
          text = text.substr(0, static_cast<size_t>(directive.precision));
        Directive noZeros = directive;
        noZeros.zero = false;
        Pad(out, noZeros, 0, text, false);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

size_t FormatToBuffer(std::string& destination, std::string_view format,
                      std::initializer_list<FormatArg> args) {
  destination.clear();
  return FormatAppend(destination, format, args);
}

size_t FormatAppend(std::string& destination, std::string_view format,
                    std::initializer_list<FormatArg> args) {
  const size_t before = destination.size();
  {
    Record out(destination);
    FormatInto(out, format, args);
  }
  return destination.size() - before;
}

namespace {

// The "%08.3lf" text of a distance whose thousandths fit 64 bits, into
// number (room for 32 characters); 0 for any other distance.
size_t StationNumber(double distance, char* number) {
  std::uint64_t units;
  if (!fixed_point::RoundedUnits(std::fabs(distance), 3, units)) return 0;
  const bool negative = std::signbit(distance);
  const size_t length = fixed_point::UnitsLength(units, 3) + (negative ? 1 : 0);
  const size_t width = length < 8 ? 8 : length;
  std::memset(number, '0', width);
  fixed_point::WriteUnits(units, 3, number + width);
  if (negative) number[0] = '-';
  return width;
}

// The station text made of the "%08.3lf" text of a distance, into station
// (room for one character more than number); returns its length. The tail
// is the metre digits, the point and the decimals, less its trailing zeros
// and then a bare point; the head is the rest. The text is what "%s+%s"
// makes of head and tail.
size_t StationFromNumber(std::string_view number, char* station) {
  const size_t split = number.size() - 7;
  const std::string_view head = number.substr(0, split);
  std::string_view tail = number.substr(split);
  const size_t kept = tail.find_last_not_of('0');
  if (kept != std::string_view::npos) tail = tail.substr(0, tail[kept] == '.' ? kept : kept + 1);
  std::memcpy(station, head.data(), head.size());
  station[head.size()] = '+';
  std::memcpy(station + head.size() + 1, tail.data(), tail.size());
  return head.size() + 1 + tail.size();
}

}  // namespace

std::string FormatStation(double distance) {
  char fast[32];
  std::string full;
  std::string_view number;
  if (const size_t n = StationNumber(distance, fast)) {
    number = std::string_view(fast, n);
  } else if (!std::isfinite(distance)) {
    // Not a distance: shown as the C library shows it, without a split.
    FormatToBuffer(full, "%f", {distance});
    return full;
  } else {
    // The number format is the same for every distance: built once.
    static const std::string format = [] {
      std::string text;
      FormatToBuffer(text, "%%0%0d.%0dlf", {8, 3});
      return text;
    }();
    FormatToBuffer(full, format, {distance});
    number = full;
  }
  std::string station(number.size() + 1, '\0');
  station.resize(StationFromNumber(number, station.data()));
  return station;
}

namespace {

// The degrees, minutes and seconds of an angle of S arc-seconds, S below
// 2^31, split in the 32-bit count of whole seconds.
struct DmsParts {
  int degrees, minutes;
  double seconds;
};

DmsParts SplitSeconds(double S) {
  const int n = static_cast<int>(S);
  const int D = n / 3600;
  const int M = n / 60 - n / 3600 * 60;
  return {D, M, S - 3600.0 * D - 60.0 * M};
}

// The degree-minute-second text of an angle into text (room for 32
// characters), for an angle of less than 2^31 arc-seconds whose seconds
// are not negative, as the formats of FormatDms give it; 0 for any other.
size_t DmsText(double angle, char* text) {
  const double S = std::fabs(angle) * 180 / pi * 3600;
  if (!(S < 2147483648.0)) return 0;
  const DmsParts parts = SplitSeconds(S);
  std::uint64_t units;
  if (std::signbit(parts.seconds) || !fixed_point::RoundedUnits(parts.seconds, 2, units)) return 0;
  char* p = text;
  if (angle < 0) *p++ = '-';
  p = std::to_chars(p, p + 11, parts.degrees).ptr;  // "%0d": no padding
  *p++ = 'd';
  // "%02d": the minutes are 0 to 59.
  std::memcpy(p, fixed_point::kPairs + parts.minutes * 2, 2);
  p += 2;
  *p++ = '\'';
  p += fixed_point::UnitsLength(units, 2);  // "%0.2lf": no padding
  fixed_point::WriteUnits(units, 2, p);
  *p++ = '"';
  return static_cast<size_t>(p - text);
}

}  // namespace

std::string FormatDms(double angle) {
  const double a = std::fabs(angle);
  const double S = a * 180 / pi * 3600;
  // The two formats, by the sign of the angle, are built once.
  auto build = [](const char* pattern) {
    std::string text;
    FormatToBuffer(text, pattern, {2});
    return text;
  };
  static const std::string negative = build("-%%0dd%%02d'%%0.%0dlf\"");
  static const std::string positive = build("%%0dd%%02d'%%0.%0dlf\"");
  const std::string& format = angle < 0 ? negative : positive;
  char fast[32];
  if (const size_t n = DmsText(angle, fast)) return std::string(fast, n);
  std::string text;
  if (S < 2147483648.0) {
    const DmsParts parts = SplitSeconds(S);
    FormatToBuffer(text, format, {parts.degrees, parts.minutes, parts.seconds});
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

void Record::Fill(char c, size_t n) {
  while (n > 0) {
    if (used == sizeof buffer) Hand();
    const size_t chunk = n < sizeof buffer - used ? n : sizeof buffer - used;
    std::memset(buffer + used, c, chunk);
    used += chunk;
    n -= chunk;
  }
}

Record& Record::Int(int value, int width) {
  Directive directive;
  directive.width = width;
  AppendInt(*this, directive, value);
  return *this;
}

Record& Record::Text(std::string_view text, int width) {
  Directive directive;
  directive.width = width;
  Pad(*this, directive, 0, text, false);
  return *this;
}

Record& Record::FixedField(double value, int width, int precision) {
  Directive directive;
  directive.width = width;
  directive.precision = precision;
  AppendFixed(*this, directive, value);
  return *this;
}

Record& Record::Station(std::string_view prefix, double distance, int width) {
  char number[32];
  const size_t n = prefix.size() <= 16 ? StationNumber(distance, number) : 0;
  if (n == 0) return Text(std::string(prefix) + FormatStation(distance), width);
  char text[16 + 33];
  std::memcpy(text, prefix.data(), prefix.size());
  const size_t length = prefix.size() + StationFromNumber(std::string_view(number, n), text + prefix.size());
  return Text(std::string_view(text, length), width);
}

Record& Record::Dms(double angle, int width) {
  char text[32];
  const size_t n = DmsText(angle, text);
  if (n == 0) return Text(FormatDms(angle), width);
  return Text(std::string_view(text, n), width);
}

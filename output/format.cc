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
  const unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  if (directive.precision < 0) {
    // The digits of an integer are those of a fixed-point number without
    // decimals, padded the same way.
    PutUnits(out, directive, SignOf(value < 0, directive), magnitude, 0);
    return;
  }
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  std::string_view body(digits, static_cast<size_t>(end - digits));
  // A precision is the least number of digits, and turns the zero flag off.
  std::string zeros;
  if (directive.precision == 0 && magnitude == 0) body = std::string_view();
  if (body.size() < static_cast<size_t>(directive.precision)) {
    zeros.assign(static_cast<size_t>(directive.precision) - body.size(), '0');
    zeros += body;
    body = zeros;
  }
  Directive noZeros = directive;
  noZeros.zero = false;
  Pad(out, noZeros, SignOf(value < 0, directive), body, true);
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

// The text of the given length that write(last) writes so that it ends just
// before last.
template <typename Write>
std::string TextWrittenBy(size_t length, Write write) {
  std::string text(length, '\0');
  write(text.data() + length);
  return text;
}

// A distance whose thousandths fit 64 bits, split as its station text
// shows it: the kilometres, the metres and the thousandths.
struct StationParts {
  bool negative;
  std::uint64_t kilometres;
  unsigned metres, thousandths;
  int decimals;   // kept of the three, after the trailing zeros are dropped
  size_t length;  // of the whole text
};

bool SplitStation(double distance, StationParts& parts) {
  std::uint64_t units;
  if (!fixed_point::RoundedUnits(std::fabs(distance), 3, units)) return false;
  parts.negative = std::signbit(distance);
  parts.kilometres = units / 1000000;
  const unsigned rest = static_cast<unsigned>(units - parts.kilometres * 1000000);
  parts.metres = rest / 1000;
  parts.thousandths = rest - parts.metres * 1000;
  parts.decimals = parts.thousandths == 0 ? 0 : parts.thousandths % 100 == 0 ? 1 : parts.thousandths % 10 == 0 ? 2 : 3;
  // The "%08.3lf" text has at least eight characters, so its head (all
  // but the last seven) is the sign and the kilometres, or "0" alone.
  const size_t head = parts.kilometres > 0 ? fixed_point::DigitCount(parts.kilometres) + (parts.negative ? 1 : 0) : 1;
  parts.length = head + 1 + 3 + (parts.decimals > 0 ? 1 + static_cast<size_t>(parts.decimals) : 0);
  return true;
}

// Writes the text of the parts so that it ends just before last.
void WriteStation(const StationParts& parts, char* last) {
  char* first = last - parts.length;
  if (parts.decimals > 0) {
    const unsigned kept = parts.thousandths / (parts.decimals == 1 ? 100 : parts.decimals == 2 ? 10 : 1);
    fixed_point::WriteUnits(kept, 0, last);
    // The decimals lost leading zeros to the integer digits: put them back.
    const size_t digits = fixed_point::DigitCount(kept);
    std::memset(last - parts.decimals, '0', static_cast<size_t>(parts.decimals) - digits);
    last -= parts.decimals;
    *--last = '.';
  }
  std::memcpy(last - 2, fixed_point::kPairs + (parts.metres % 100) * 2, 2);
  last[-3] = static_cast<char>('0' + parts.metres / 100);
  last -= 3;
  *--last = '+';
  if (parts.kilometres > 0) {
    fixed_point::WriteUnits(parts.kilometres, 0, last);
    if (parts.negative) *first = '-';
  } else {
    *first = parts.negative ? '-' : '0';
  }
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
  StationParts parts;
  if (SplitStation(distance, parts)) return TextWrittenBy(parts.length, [&](char* last) { WriteStation(parts, last); });
  // Too large for the split above: the general conversion, whose text is
  // split the same way.
  std::string full;
  if (!std::isfinite(distance)) {
    // Not a distance: shown as the C library shows it, without a split.
    FormatToBuffer(full, "%f", {distance});
    return full;
  }
  // The number format is the same for every distance: built once.
  static const std::string format = [] {
    std::string text;
    FormatToBuffer(text, "%%0%0d.%0dlf", {8, 3});
    return text;
  }();
  FormatToBuffer(full, format, {distance});
  const std::string_view number(full);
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

// An angle of less than 2^31 arc-seconds whose seconds are not negative,
// split as its degree-minute-second text shows it.
struct DmsText {
  bool negative;
  unsigned degrees, minutes;
  std::uint64_t hundredths;  // of the seconds
  size_t length;             // of the whole text
};

bool SplitDms(double angle, DmsText& text) {
  const double S = std::fabs(angle) * 180 / pi * 3600;
  if (!(S < 2147483648.0)) return false;
  const DmsParts parts = SplitSeconds(S);
  if (std::signbit(parts.seconds) || !fixed_point::RoundedUnits(parts.seconds, 2, text.hundredths)) return false;
  text.negative = angle < 0;
  text.degrees = static_cast<unsigned>(parts.degrees);
  text.minutes = static_cast<unsigned>(parts.minutes);  // 0 to 59
  text.length = (text.negative ? 1 : 0) + fixed_point::DigitCount(text.degrees) + 1 + 2 + 1 +
                fixed_point::UnitsLength(text.hundredths, 2) + 1;
  return true;
}

// Writes what the formats of FormatDms make of the parts ("%0d" and
// "%0.2lf" pad nothing, "%02d" pads the minutes to two digits) so that it
// ends just before last.
void WriteDms(const DmsText& text, char* last) {
  *--last = '"';
  fixed_point::WriteUnits(text.hundredths, 2, last);
  last -= fixed_point::UnitsLength(text.hundredths, 2);
  *--last = '\'';
  last -= 2;
  std::memcpy(last, fixed_point::kPairs + text.minutes * 2, 2);
  *--last = 'd';
  fixed_point::WriteUnits(text.degrees, 0, last);
  if (text.negative) last[-static_cast<std::ptrdiff_t>(fixed_point::DigitCount(text.degrees)) - 1] = '-';
}

}  // namespace

std::string FormatDms(double angle) {
  DmsText fast;
  if (SplitDms(angle, fast)) return TextWrittenBy(fast.length, [&](char* last) { WriteDms(fast, last); });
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

// A text of known length, right-aligned in the width as "%<width>s" puts
// it, written in place by write(last).
template <typename Write>
bool Record::RightAligned(size_t length, int width, Write write) {
  const size_t field = width > 0 && static_cast<size_t>(width) > length ? static_cast<size_t>(width) : length;
  if (field > kWindow) return false;
  char* text = Reserve();
  std::memset(text, ' ', kWindow);
  write(text + field);
  Commit(field);
  return true;
}

Record& Record::Station(std::string_view prefix, double distance, int width) {
  StationParts parts;
  if (SplitStation(distance, parts) &&
      RightAligned(prefix.size() + parts.length, width, [&](char* last) {
        WriteStation(parts, last);
        std::memcpy(last - parts.length - prefix.size(), prefix.data(), prefix.size());
      }))
    return *this;
  return Text(std::string(prefix) + FormatStation(distance), width);
}

Record& Record::Dms(double angle, int width) {
  DmsText text;
  if (SplitDms(angle, text) && RightAligned(text.length, width, [&](char* last) { WriteDms(text, last); }))
    return *this;
  return Text(FormatDms(angle), width);
}

#include "output/format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geometry/kernel.h"

namespace {

struct Directive {
  bool left = false, zero = false, plus = false, space = false;
  int width = 0;
  int precision = -1;
};

// The text being formatted: collected in a buffer on the stack and handed
// to the destination string in large pieces, which is far cheaper than
// growing the string a few characters at a time.
class Output {
 public:
  explicit Output(std::string& destination) : destination(destination) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() { destination.append(buffer, used); }

  void Put(const char* text, size_t n) {
    if (n > sizeof buffer - used) {
      Hand();
      if (n > sizeof buffer) {
        destination.append(text, n);
        return;
      }
    }
    std::memcpy(buffer + used, text, n);
    used += n;
  }
  void Put(std::string_view text) { Put(text.data(), text.size()); }
  void Put(char c) { Put(&c, 1); }
  // Room for kWindow characters at the end of the text, to be written
  // directly; Commit(n) then keeps the first n of them.
  static constexpr size_t kWindow = 32;
  char* Reserve() {
    if (kWindow > sizeof buffer - used) Hand();
    return buffer + used;
  }
  void Commit(size_t n) { used += n; }
  void Fill(char c, size_t n) {
    while (n > 0) {
      if (used == sizeof buffer) Hand();
      const size_t chunk = n < sizeof buffer - used ? n : sizeof buffer - used;
      std::memset(buffer + used, c, chunk);
      used += chunk;
      n -= chunk;
    }
  }

 private:
  void Hand() {
    destination.append(buffer, used);
    used = 0;
  }

  std::string& destination;
  char buffer[512];
  size_t used = 0;
};

// Appends body (digits, without sign) with its sign, padded to the width.
void Pad(Output& out, const Directive& directive, char sign, std::string_view body, bool numeric) {
  size_t length = body.size() + (sign ? 1 : 0);
  size_t fill = directive.width > 0 && static_cast<size_t>(directive.width) > length
                    ? static_cast<size_t>(directive.width) - length
                    : 0;
  if (!directive.left && !(directive.zero && numeric) && fill + length <= Output::kWindow) {
    // Right-aligned with spaces, the common case: straight into the text.
    char* field = out.Reserve();
    std::memset(field, ' ', Output::kWindow);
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

__extension__ typedef unsigned __int128 Uint128;

constexpr std::uint64_t kPowersOfTen[] = {1ULL,
                                          10ULL,
                                          100ULL,
                                          1000ULL,
                                          10000ULL,
                                          100000ULL,
                                          1000000ULL,
                                          10000000ULL,
                                          100000000ULL,
                                          1000000000ULL,
                                          10000000000ULL,
                                          100000000000ULL,
                                          1000000000000ULL,
                                          10000000000000ULL,
                                          100000000000000ULL,
                                          1000000000000000ULL,
                                          10000000000000000ULL,
                                          100000000000000000ULL,
                                          1000000000000000000ULL,
                                          10000000000000000000ULL};

// A finite magnitude times 10^precision, rounded as printf rounds: the
// exact binary value to the nearest multiple of 10^-precision, an exact tie
// to the even one. The value is mantissa * 2^e exactly, so value *
// 10^precision is an integer times a power of two, and the rounding is
// decided by the bits shifted out. False when the result does not fit 64
// bits (the general conversion then takes the value).
bool RoundedUnits(double magnitude, int precision, std::uint64_t& units) {
  if (precision < 0 || precision > 17) return false;
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t mantissa = bits & ((1ULL << 52) - 1);
  if (exponent == 0x7FF) return false;
  if (exponent == 0)
    exponent = 1;  // subnormal
  else
    mantissa |= 1ULL << 52;
  const int e = exponent - 1075;  // magnitude = mantissa * 2^e
  const Uint128 scaled = static_cast<Uint128>(mantissa) * kPowersOfTen[precision];  // < 2^110
  Uint128 rounded;
  if (e >= 0) {
    if (e > 16) return false;
    rounded = scaled << e;
  } else if (-e >= 120) {
    rounded = 0;  // below half a unit of the last decimal
  } else {
    const int shift = -e;
    rounded = scaled >> shift;
    const Uint128 rest = scaled - (rounded << shift);
    const Uint128 half = static_cast<Uint128>(1) << (shift - 1);
    if (rest > half || (rest == half && (rounded & 1) != 0)) ++rounded;
  }
  if ((rounded >> 64) != 0) return false;
  units = static_cast<std::uint64_t>(rounded);
  return true;
}

// Length of the fixed-point text of units with the given decimals: the
// whole part has at least one digit.
size_t UnitsLength(std::uint64_t units, int precision) {
  // The whole part units / 10^precision has at least d + 1 digits when
  // units >= 10^(precision + d).
  size_t digits = 1;
  for (int d = precision + 1; d <= 19 && units >= kPowersOfTen[d]; ++d) ++digits;
  return digits + (precision > 0 ? static_cast<size_t>(precision) + 1 : 0);
}

// Writes that text so that it ends just before last, from the right: four
// digits at a time split off the 64-bit count, each four written as two
// pairs in 32-bit arithmetic.
void WriteUnits(std::uint64_t units, int precision, char* last) {
  static const char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char* first = last;
  auto pair = [&](unsigned value) {  // value < 100
    first -= 2;
    std::memcpy(first, kPairs + value * 2, 2);
  };
  auto quad = [&](unsigned value) {  // value < 10000
    const unsigned high = value / 100;
    pair(value - high * 100);
    pair(high);
  };
  int decimals = precision;
  while (decimals >= 4) {
    const std::uint64_t rest = units / 10000;
    quad(static_cast<unsigned>(units - rest * 10000));
    units = rest;
    decimals -= 4;
  }
  if (decimals >= 2) {
    const std::uint64_t rest = units / 100;
    pair(static_cast<unsigned>(units - rest * 100));
    units = rest;
    decimals -= 2;
  }
  if (decimals == 1) {
    const std::uint64_t rest = units / 10;
    *--first = static_cast<char>('0' + (units - rest * 10));
    units = rest;
  }
  if (precision > 0) *--first = '.';
  while (units >= 10000) {
    const std::uint64_t rest = units / 10000;
    quad(static_cast<unsigned>(units - rest * 10000));
    units = rest;
  }
  const unsigned whole = static_cast<unsigned>(units);  // below 10000
  if (whole >= 1000) {
    quad(whole);
  } else if (whole >= 100) {
    const unsigned high = whole / 100;
    pair(whole - high * 100);
    *--first = static_cast<char>('0' + high);
  } else if (whole >= 10) {
    pair(whole);
  } else {
    *--first = static_cast<char>('0' + whole);
  }
}

// The fixed-point text of units with precision decimals (none for an
// integer) and its sign, padded to the width as printf pads a number.
void PutUnits(Output& out, const Directive& directive, char sign, std::uint64_t units, int precision) {
  const size_t body = UnitsLength(units, precision);
  const size_t length = body + (sign ? 1 : 0);
  const size_t width =
      directive.width > 0 && static_cast<size_t>(directive.width) > length ? static_cast<size_t>(directive.width) : length;
  if (width <= Output::kWindow) {
    // Straight into the text: the padding first, then the digits from the
    // right, then the sign in front of the digits or of the zeros.
    const bool zeros = directive.zero && !directive.left;
    char* field = out.Reserve();
    std::memset(field, zeros ? '0' : ' ', Output::kWindow);
    WriteUnits(units, precision, field + (directive.left ? length : width));
    if (sign) field[zeros || directive.left ? 0 : width - length] = sign;
    out.Commit(width);
    return;
  }
  char digits[48];
  WriteUnits(units, precision, digits + body);
  Pad(out, directive, sign, std::string_view(digits, body), true);
}

void AppendInt(Output& out, const Directive& directive, long long value) {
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

void AppendFixed(Output& out, const Directive& directive, double value) {
  const bool negative = std::signbit(value);
  const int precision = directive.precision < 0 ? 6 : directive.precision;
  if (!std::isfinite(value)) {
    Directive noZeros = directive;
    noZeros.zero = false;
    Pad(out, noZeros, SignOf(negative, directive), std::isnan(value) ? "nan" : "inf", false);
    return;
  }
  std::uint64_t units;
  if (RoundedUnits(std::fabs(value), precision, units)) {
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

void FormatInto(Output& out, std::string_view format, std::initializer_list<FormatArg> args) {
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
    Output out(destination);
    FormatInto(out, format, args);
  }
  return destination.size() - before;
}

std::string FormatStation(double distance) {
  std::string full, station;
  if (!std::isfinite(distance)) {
    // Not a distance: shown as the C library shows it, without a split.
    FormatToBuffer(station, "%f", {distance});
    return station;
  }
  // The number format is the same for every distance: built once.
  static const std::string format = [] {
    std::string text;
    FormatToBuffer(text, "%%0%0d.%0dlf", {8, 3});
    return text;
  }();
  FormatToBuffer(full, format, {distance});
  // The tail is the metre digits, the point and the decimals.
  const std::string_view number(full);
  const size_t split = number.size() - 7;
  const std::string_view head = number.substr(0, split);
  std::string_view tail = number.substr(split);
  const size_t kept = tail.find_last_not_of('0');
  if (kept != std::string_view::npos) tail = tail.substr(0, tail[kept] == '.' ? kept : kept + 1);
  // What "%s+%s" makes of head and tail.
  station.reserve(head.size() + 1 + tail.size());
  station.append(head).append(1, '+').append(tail);
  return station;
}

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
  std::string text;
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

// One record of an output file, built field by field: each field gives
// exactly the text of the printf conversion named beside its function, as
// FormatToBuffer would. The writers use it for their records, which repeat
// millions of times, so that no format is read and no argument is sorted
// out at run time; the printf-style formatter uses the same text and digit
// routines underneath.
#ifndef VELMARO_OUTPUT_RECORD_H
#define VELMARO_OUTPUT_RECORD_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace fixed_point {

// The routines below are inlined into each field so that a constant
// precision folds their divisions and loops.
#define VELMARO_INLINE inline __attribute__((always_inline))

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

constexpr int kMaxPrecision = 17;

__extension__ typedef unsigned __int128 Uint128;

// A finite magnitude times 10^precision, rounded as printf rounds: the
// exact binary value to the nearest multiple of 10^-precision, an exact tie
// to the even one. The value is mantissa * 2^e exactly, so value *
// 10^precision is an integer times a power of two, and the rounding is
// decided by the bits shifted out. False when the result does not fit 64
// bits (the general conversion then takes the value).
VELMARO_INLINE bool RoundedUnits(double magnitude, int precision, std::uint64_t& units) {
  if (precision < 0 || precision > kMaxPrecision) return false;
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
  } else if (-e < 64) {
    // The common case, in 64-bit arithmetic: the bits shifted out are all
    // in the low half.
    const int shift = -e;
    const std::uint64_t low = static_cast<std::uint64_t>(scaled);
    const std::uint64_t high = static_cast<std::uint64_t>(scaled >> 64);
    if ((high >> shift) != 0) return false;
    std::uint64_t result = (high << (64 - shift)) | (low >> shift);
    const std::uint64_t rest = low & ((1ULL << shift) - 1);
    const std::uint64_t half = 1ULL << (shift - 1);
    if ((rest > half || (rest == half && (result & 1) != 0)) && ++result == 0) return false;
    units = result;
    return true;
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

// The number of decimal digits of value, at least one.
VELMARO_INLINE size_t DigitCount(std::uint64_t value) {
  const int bits = 64 - __builtin_clzll(value | 1);
  const int guess = (bits * 1233) >> 12;  // bits * log10(2), rounded down
  const int count = guess + (value >= kPowersOfTen[guess] ? 1 : 0);
  return count > 0 ? static_cast<size_t>(count) : 1;
}

// Length of the fixed-point text of units with the given decimals: the
// whole part has at least one digit.
VELMARO_INLINE size_t UnitsLength(std::uint64_t units, int precision) {
  const size_t decimals = static_cast<size_t>(precision);
  const size_t all = DigitCount(units);
  const size_t whole = all > decimals ? all - decimals : 1;
  return whole + (precision > 0 ? decimals + 1 : 0);
}

inline constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes that text so that it ends just before last, from the right: four
// digits at a time split off the 64-bit count, each four written as two
// pairs in 32-bit arithmetic.
VELMARO_INLINE void WriteUnits(std::uint64_t units, int precision, char* last) {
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

}  // namespace fixed_point

class Record {
 public:
  // The record is appended to destination, at the latest when it ends.
  explicit Record(std::string& destination) : destination(destination) {}
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  ~Record() { destination.append(buffer, used); }

  // The text as it stands; a record's line ends come from End.
  Record& Literal(std::string_view text) {
    Put(text.data(), text.size());
    return *this;
  }
  // "%<Width>.<Precision>lf"
  template <int Width, int Precision>
  Record& Fixed(double value);
  // "%<width>d"
  Record& Int(int value, int width);
  // "%<width>s"
  Record& Text(std::string_view text, int width);
  // "%<width>s" of prefix followed by FormatStation(distance)
  Record& Station(std::string_view prefix, double distance, int width);
  // "%<width>s" of FormatDms(angle)
  Record& Dms(double angle, int width);
  // The line end, CR LF.
  Record& End() { return Literal("\r\n"); }

  // The primitives beneath the fields, for the printf-style formatter.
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
  void Fill(char c, size_t n);

 private:
  // The general conversion, for a value whose text is longer than the
  // width or too long for 64-bit digits, and for inf and nan.
  Record& FixedField(double value, int width, int precision);
  // Writes a text of the given length, right-aligned in the width, straight
  // into the record; false when the field is too wide for that.
  template <typename Write>
  bool RightAligned(size_t length, int width, Write write);
  void Hand() {
    destination.append(buffer, used);
    used = 0;
  }

  std::string& destination;
  char buffer[512];
  size_t used = 0;
};

template <int Width, int Precision>
VELMARO_INLINE Record& Record::Fixed(double value) {
  static_assert(Width > 0 && static_cast<size_t>(Width) <= kWindow, "the field fits the window");
  static_assert(Precision >= 0 && Precision <= fixed_point::kMaxPrecision, "64-bit digits");
  std::uint64_t units;
  if (fixed_point::RoundedUnits(std::fabs(value), Precision, units)) {
    const bool negative = std::signbit(value);
    const size_t length = fixed_point::UnitsLength(units, Precision) + (negative ? 1 : 0);
    if (length <= static_cast<size_t>(Width)) {
      char* field = Reserve();
      std::memset(field, ' ', Width);
      fixed_point::WriteUnits(units, Precision, field + Width);
      if (negative) field[Width - length] = '-';
      Commit(Width);
      return *this;
    }
  }
  return FixedField(value, Width, Precision);
}

#endif

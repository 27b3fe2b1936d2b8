// Text formatting for the output files and the message texts. Every
// conversion gives exactly the bytes of the C library's printf, without
// depending on a locale or on the platform's C runtime: the digits come
// from std::to_chars.
#ifndef VELMARO_OUTPUT_FORMAT_H
#define VELMARO_OUTPUT_FORMAT_H

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// One argument of a conversion: an integer, a double or a text.
struct FormatArg {
  enum class Kind { Int, Double, Text };
  FormatArg(int value) : kind(Kind::Int), integer(value) {}
  FormatArg(long value) : kind(Kind::Int), integer(value) {}
  FormatArg(long long value) : kind(Kind::Int), integer(value) {}
  FormatArg(double value) : kind(Kind::Double), real(value) {}
  FormatArg(std::string_view value) : kind(Kind::Text), text(value) {}
  FormatArg(const std::string& value) : kind(Kind::Text), text(value) {}
  FormatArg(const char* value) : kind(Kind::Text), text(value) {}

  Kind kind;
  long long integer = 0;
  double real = 0;
  std::string_view text;
};

// printf-style formatting appended to destination, which grows as needed.
// Conversions: d i f F s and %%, with the flags - 0 + and space, a width, a
// precision and the length letters l, ll and h. Any other conversion is
// copied as it stands; one without argument, or with an argument of
// another kind, gives the empty text, zero or zero. Returns the number of
// characters appended.
size_t FormatAppend(std::string& destination, std::string_view format,
                    std::initializer_list<FormatArg> args);

// The same into destination, which is replaced.
size_t FormatToBuffer(std::string& destination, std::string_view format,
                      std::initializer_list<FormatArg> args);

// The same as a new string.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args);

// A distance along the alignment as station text: 12345.678 -> 12+345.678.
std::string FormatStation(double distance);

// An angle in radians as degree-minute-second text: 0.3 -> 17d11'19.44".
std::string FormatDms(double angle);

#endif

// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <vector>

#include "model/stationing.h"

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

// One conversion of a format as the parser reads it: the text before it,
// copied as it stands, and the conversion (0 when the text is all).
struct FormatPiece {
  std::string_view literal;
  char conversion = 0;
  bool left = false, zero = false, plus = false, space = false;
  int width = 0;
  int precision = -1;
};

// printf-style formatting appended to destination, which grows as needed.
// Conversions: d i X f F s and %% (X: an int's value as an unsigned int
// in upper-case hexadecimal), with the flags - 0 + and space, a width, a
// precision and the length letters l, ll and h. Any other conversion is
// copied as it stands; one without argument, or with an argument of
// another kind, gives the empty text, zero or zero. Returns the number of
// characters appended.
size_t FormatAppend(std::string& destination, std::string_view format,
                    std::initializer_list<FormatArg> args);

// A format read once, for text written many times over: appends exactly
// what FormatAppend appends for the same format, without reading the
// format again.
class CFormat {
 public:
  explicit CFormat(std::string_view format);
  // The pieces point into the format's own copy.
  CFormat(const CFormat&) = delete;
  CFormat& operator=(const CFormat&) = delete;

  size_t Append(std::string& destination, std::initializer_list<FormatArg> args) const;
  // The same into the room of size bytes at destination, as snprintf
  // without the terminating zero: returns the text's length, and when that
  // is more than room, only part of it was written.
  size_t Write(char* destination, size_t room, std::initializer_list<FormatArg> args) const;

 private:
  std::string text;
  std::vector<FormatPiece> pieces;
};

// The same into destination, which is replaced.
size_t FormatToBuffer(std::string& destination, std::string_view format,
                      std::initializer_list<FormatArg> args);

// The same as a new string.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args);

// A distance along the alignment as station text: 12345.678 -> 12+345.678.
std::string FormatStation(double distance);
// The same appended to destination.
void AppendStation(std::string& destination, double distance);

// An angle in radians as degree-minute-second text: 0.3 -> 17d11'19.44".
std::string FormatDms(double angle);
// The same appended to destination.
void AppendDms(std::string& destination, double angle);

// Station text: "K" + kilometres + "+" + metres with three digits before
// and three after the point, rounded once as a whole: 499.027 ->
// K0+499.027, 999.9996 -> K1+000.000, -12.5 -> -K0+012.500.
std::string StationText(double station);
// The same with the given prefix in place of "K": DK12+345.678.
std::string StationText(double station, std::string_view prefix);
// The station at distance from the start of a line in its numbering, with
// the prefix in force there.
std::string StationText(const CStationing& numbering, double distance);

// An equation as written on a table or a drawing: its BACK and AHEAD
// stations with their prefixes, K10+100.000=K10+080.000.
std::string EquationText(const CStationing::Equation& equation);

// An angle's magnitude in degrees, minutes and whole seconds, rounded once
// as a whole: 15°03′08″; a negative angle gets a minus sign.
std::string AngleText(double angle);

// An azimuth in the same form, within 0°00′00″ to 359°59′59″: a direction
// that rounds to 360° is 0°00′00″.
std::string AzimuthText(double azimuth);

// A number with the given decimals (0 to 9) as printf's %.Nf writes it,
// except that a value that rounds to zero shows no minus sign.
std::string FixedText(double value, int decimals);

#endif

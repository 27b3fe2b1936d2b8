// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/lines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSeparator(int c) { return c == ',' || IsSpace(static_cast<char>(c)); }

}  // namespace

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

bool CLineCursor::AtEnd() {
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  return pos == text.size();
}

bool CLineCursor::ReadItem(std::string_view& item) {
  if (AtEnd()) return false;
  const size_t start = pos;
  while (pos < text.size() && !IsSpace(text[pos])) ++pos;
  item = text.substr(start, pos - start);
  return true;
}

CLineCursor::Number CLineCursor::ReadNumber(double& value) {
  if (AtEnd()) return Number::End;
  size_t p = pos;
  bool negative = false;
  if (text[p] == '+' || text[p] == '-') negative = text[p++] == '-';
  size_t mantissa = p;
  size_t intDigits = 0, fracDigits = 0;
  while (p < text.size() && IsDigit(text[p])) ++p, ++intDigits;
  if (p < text.size() && text[p] == '.') {
    ++p;
    while (p < text.size() && IsDigit(text[p])) ++p, ++fracDigits;
  }
  bool valid = intDigits + fracDigits > 0;
  size_t mantissaEnd = p;
  if (valid && p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
    size_t q = p + 1;
    if (q < text.size() && (text[q] == '+' || text[q] == '-')) ++q;
    size_t expDigits = 0;
    while (q < text.size() && IsDigit(text[q])) ++q, ++expDigits;
    // A classic reading takes the exponent's letter and sign even when no
    // digit follows, and then fails.
    if (expDigits == 0) valid = false;
    p = q;
  }
  pos = p;
  if (!valid) return Number::Bad;
  const char* first = text.data() + mantissa;
  const char* last = text.data() + p;
  double parsed = 0;
  auto result = std::from_chars(first, last, parsed, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large (not a number) or too small for a double (reads as zero).
    if (!Underflows(mantissa, mantissaEnd, p)) return Number::Bad;
    parsed = 0;
  } else if (result.ec != std::errc() || result.ptr != last || !std::isfinite(parsed)) {
    return Number::Bad;
  }
  value = negative ? -parsed : parsed;
  return Number::Read;
}

// Whether the out-of-range number text[begin, end) with its mantissa
// ending at mantissaEnd is too small rather than too large: compares the
// position of its first significant digit, as a power of ten, with zero.
bool CLineCursor::Underflows(size_t begin, size_t mantissaEnd, size_t end) const {
  long long exponent = 0;
  size_t e = mantissaEnd;
  if (e < end) {
    ++e;  // the letter
    bool negative = false;
    if (text[e] == '+' || text[e] == '-') negative = text[e++] == '-';
    for (; e < end; ++e) {
      if (exponent < 1000000000) exponent = exponent * 10 + (text[e] - '0');
    }
    if (negative) exponent = -exponent;
  }
  // Power of ten of the first nonzero digit: digits before the point,
  // less one, less the zeros that lead.
  const size_t point = text.find('.', begin);
  const long long intDigits =
      static_cast<long long>((point < mantissaEnd ? point : mantissaEnd) - begin);
  long long index = 0;  // digits before the first nonzero one
  for (size_t i = begin; i < mantissaEnd; ++i) {
    if (text[i] == '.') continue;
    if (text[i] != '0') break;
    ++index;
  }
  const long long place = intDigits - 1 - index;
  return place + exponent < 0;
}

bool ParseNumber(std::string_view item, double& value) {
  CLineCursor cursor(item);
  double read = 0;
  if (cursor.ReadNumber(read) != CLineCursor::Number::Read || !cursor.AtEnd()) return false;
  value = read;
  return true;
}

CLineReader::CLineReader(std::string_view text, std::string name) : text(text), name(std::move(name)) {}

CLineReader::CLineReader(const std::filesystem::path& path) : fromFile(true), name(PathText(path)) {
  opened = file.Open(path);
}

// The comment is skipped as it streams past, and each run of separators
// is kept as one space or as its commas (since only white space makes a
// blank line, and empty fields lie between commas).
CLineReader::Status CLineReader::Next(std::string& line) {
  line.clear();
  bool any = false, comment = false, separator = false;
  size_t commas = 0, item = 0;
  const auto endRun = [&] {
    if (commas == 0) line += ' ';
    line.append(std::min(commas, kMostCommas), ',');
    separator = false;
    commas = 0;
  };
  for (;;) {
    const int c = Get();
    if (c == CInputFile::kError) return Status::Error;
    if (c == CInputFile::kEnd) {
      if (!any) return Status::End;
      break;  // the last line needs no line feed
    }
    any = true;
    if (c == '\n') break;
    if (comment) continue;
    if (IsSeparator(c)) {
      separator = true;
      if (c == ',') ++commas;
      item = 0;
      continue;
    }
    if (c == '/' && !separator && !line.empty() && line.back() == '/') {
      line.pop_back();
      comment = true;
      continue;
    }
    if (separator) endRun();
    if (++item > kLongestItem || line.size() >= kLongestLine) {
      line += kCut;
      ++number;
      return Status::Line;
    }
    line += static_cast<char>(c);
  }
  if (separator) endRun();
  ++number;
  return Status::Line;
}

bool IsBlankLine(std::string& line) {
  if (line.empty()) return true;
  size_t comment = line.find("//");
  if (comment != std::string::npos) line.resize(comment);
  CLineCursor cursor(line);
  return cursor.AtEnd();
}

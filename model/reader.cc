// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/reader.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "base/files.h"

const std::map<std::string, std::int32_t> keywordTable = {
    {"SE", PointKind::End},           {"QD", PointKind::End},
    {"ZD", PointKind::End},           {"JD", PointKind::Intersection},
    {"IP", PointKind::Intersection},  {"JDA", PointKind::IntersectionA},
    {"IPA", PointKind::IntersectionA}, {"CE", PointKind::Centre},
    {"CEA", PointKind::CentreA},
};

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads items and numbers from one line, the way a classic stream would:
// white space separates items, a number ends at the first character that
// cannot continue it.
class LineCursor {
 public:
  explicit LineCursor(const std::string& line) : text(line) {}

  // Skips white space; true when the end of the line has been reached.
  bool AtEnd() {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    return pos == text.size();
  }

  // The next item: a run of characters other than white space.
  bool ReadItem(std::string& item) {
    if (AtEnd()) return false;
    size_t start = pos;
    while (pos < text.size() && !IsSpace(text[pos])) ++pos;
    item.assign(text, start, pos - start);
    return true;
  }

  // What is left of the line.
  std::string_view Rest() const { return std::string_view(text).substr(pos); }

  enum class Number { Read, End, Bad };

  // The next number. End: only white space was left. Bad: something stands
  // there that is not a finite number (what the number form took of it is
  // consumed).
  Number ReadNumber(double& value) {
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

 private:
  // Whether the out-of-range number text[begin, end) with its mantissa
  // ending at mantissaEnd is too small rather than too large: compares the
  // position of its first significant digit, as a power of ten, with zero.
  bool Underflows(size_t begin, size_t mantissaEnd, size_t end) const {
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

  const std::string& text;
  size_t pos = 0;
};

}  // namespace

bool IsBlankLine(std::string& line) {
  if (line.empty()) return true;
  size_t comment = line.find("//");
  if (comment != std::string::npos) line.resize(comment);
  LineCursor cursor(line);
  return cursor.AtEnd();
}

namespace {

// The items of text, separated by white space.
std::vector<std::string_view> Items(std::string_view text) {
  std::vector<std::string_view> items;
  size_t pos = 0;
  for (;;) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    if (pos == text.size()) return items;
    const size_t start = pos;
    while (pos < text.size() && !IsSpace(text[pos])) ++pos;
    items.push_back(text.substr(start, pos - start));
  }
}

Station StationOf(std::string_view text) {
  Station station;
  if (!ParseStation(text, station)) throw Message::BadStation;
  return station;
}

// BACK = AHEAD, with or without blanks around the "=".
void ParseEquation(std::string_view rest, StationEquation& equation) {
  const size_t equals = rest.find('=');
  if (equals == std::string_view::npos) throw Message::BadEquation;
  const std::vector<std::string_view> back = Items(rest.substr(0, equals));
  const std::vector<std::string_view> ahead = Items(rest.substr(equals + 1));
  if (back.size() != 1 || ahead.empty()) throw Message::BadEquation;
  equation.back = StationOf(back.front());
  equation.ahead = StationOf(ahead.front());
  if (ahead.size() > 1) throw Message::SurplusData;
}

void ParsePoint(IntersectionPoint& record, std::string& station, LineCursor& cursor);

}  // namespace

void ParseLine(DataLine& record, std::string& line) {
  for (char& c : line)
    if (c == ',') c = '\t';
  LineCursor cursor(line);
  std::string keyword;
  if (!cursor.ReadItem(keyword)) throw Message::NoData;
  for (char& c : keyword)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (keyword == "DL") {
    record.kind = DataLine::Kind::Equation;
    ParseEquation(cursor.Rest(), record.equation);
    return;
  }
  auto found = keywordTable.find(keyword);
  if (found == keywordTable.end()) throw Message::BadKeyword;
  record.kind = DataLine::Kind::Point;
  record.point.kind = found->second;
  ParsePoint(record.point, record.station, cursor);
}

namespace {

void ParsePoint(IntersectionPoint& record, std::string& station, LineCursor& cursor) {
  double x = 0, y = 0;
  if (cursor.ReadNumber(x) != LineCursor::Number::Read) throw Message::BadCoordinates;
  if (cursor.ReadNumber(y) != LineCursor::Number::Read) throw Message::BadCoordinates;
  record.point = Point_2(x, y);

  // A value that stands on the line but is not a number is an error, never
  // an absent value.
  LineCursor::Number read = LineCursor::Number::End;
  if (record.kind == PointKind::End) {
    record.kind = PointKind::Centre;
    cursor.ReadItem(station);
  } else {
    read = cursor.ReadNumber(record.radius);
    if (read == LineCursor::Number::Read) {
      read = cursor.ReadNumber(record.lengthIn);
      if (read == LineCursor::Number::Read) {
        record.lengthOut = record.lengthIn;
        read = cursor.ReadNumber(record.lengthOut);
      }
    }
  }
  record.radius = -record.radius;
  if (read == LineCursor::Number::Bad || !cursor.AtEnd()) throw Message::SurplusData;

  // A spiral length below zero is wrong data (a minus typed for the sense,
  // which the radius carries); -0 is a zero. A parameters are squared into
  // lengths below, so their sign does not matter.
  const bool lengths = record.kind == PointKind::Intersection || record.kind == PointKind::Centre;
  if (lengths && (record.lengthIn < 0 || record.lengthOut < 0)) throw Message::BadCoordinates;

  if (record.kind == PointKind::IntersectionA || record.kind == PointKind::CentreA) {
    double r = std::fabs(record.radius);
    if (IsZeroLength(r)) {
      record.lengthIn = 0;
      record.lengthOut = 0;
    } else {
      record.lengthIn = record.lengthIn * record.lengthIn / r;
      record.lengthOut = record.lengthOut * record.lengthOut / r;
    }
    record.kind = record.kind == PointKind::IntersectionA ? PointKind::Intersection
                                                           : PointKind::Centre;
  }
}

// No keyword or number is this long: an item that reaches it decides the
// line's fault at once. The parse of a line looks at no more than its
// first seven items, so the text kept of a line is bounded too.
constexpr size_t kLongestItem = 4096;
constexpr size_t kLongestLine = 8 * (kLongestItem + 2);
// Stands where the text of a line was cut: no keyword, number or
// separator holds it, so the parse fails where it stands.
constexpr char kCut = '\x01';

enum class LineStatus { Line, End, Error };

bool IsSeparator(int c) { return c == ',' || IsSpace(static_cast<char>(c)); }

// Reads the next line of the file as ParseLine needs it, with memory
// bounded by the item being read rather than the line: the comment is
// skipped as it streams past, and each run of separators is kept as one
// (a comma when it held one, since only white space makes a blank line).
// A line with an item or a text too long to keep ends at once in kCut.
template <typename Source>
LineStatus ReadLine(Source& file, std::string& line) {
  line.clear();
  bool any = false, comment = false, separator = false, comma = false;
  size_t item = 0;
  for (;;) {
    const int c = file.Get();
    if (c == Source::kError) return LineStatus::Error;
    if (c == Source::kEnd) {
      if (!any) return LineStatus::End;
      break;  // the last line needs no line feed
    }
    any = true;
    if (c == '\n') break;
    if (comment) continue;
    if (IsSeparator(c)) {
      separator = true;
      comma = comma || c == ',';
      item = 0;
      continue;
    }
    if (c == '/' && !separator && !line.empty() && line.back() == '/') {
      line.pop_back();
      comment = true;
      continue;
    }
    if (separator) {
      line += comma ? ',' : ' ';
      separator = comma = false;
    }
    if (++item > kLongestItem || line.size() >= kLongestLine) {
      line += kCut;
      return LineStatus::Line;
    }
    line += static_cast<char>(c);
  }
  if (separator) line += comma ? ',' : ' ';
  return LineStatus::Line;
}

// The bytes of a text, given as CInputFile gives a file's: a Ctrl-Z that
// is the very last byte reads as the end.
class CTextSource {
 public:
  explicit CTextSource(std::string_view text) : text(text) {}

  static constexpr int kEnd = CInputFile::kEnd;
  static constexpr int kError = CInputFile::kError;
  int Get() {
    if (pos == text.size()) return kEnd;
    const unsigned char c = static_cast<unsigned char>(text[pos++]);
    if (c == 0x1A && pos == text.size()) return kEnd;
    return c;
  }

 private:
  std::string_view text;
  size_t pos = 0;
};

// The lines of one file into a PointFile, each as it is read.
class CLineTaker {
 public:
  explicit CLineTaker(PointFile& file) : file(file) {}

  // Takes a data line, the lineCount-th of the file; throws the message
  // number of its fault.
  void Take(std::string& line) {
    DataLine record;
    ParseLine(record, line);
    if (record.kind == DataLine::Kind::Equation) return TakeEquation(record.equation);
    if (!record.station.empty()) TakeStart(record.station);
    file.points.push_back(record.point);
  }

 private:
  // Only the start point carries a station.
  void TakeStart(const std::string& text) {
    if (!file.points.empty()) throw Message::SurplusData;
    file.stationing.start = StationOf(text);
    file.stationing.startLine = file.lineCount;
    numbering = CStationing(file.stationing.start);
  }

  void TakeEquation(StationEquation& equation) {
    if (file.points.empty()) throw Message::EquationBeforeStart;
    equation.line = file.lineCount;
    if (const int fault = numbering.Add(equation)) throw fault;
    file.stationing.equations.push_back(equation);
  }

  PointFile& file;
  // The equations so far, so that each is checked as it is read.
  CStationing numbering;
};

// The read loop of a file or a text; unreadable is the error of a source
// that fails on the way.
template <typename Source>
std::optional<Error> ReadLines(Source& source, const Error& unreadable, PointFile& file) {
  file.lineCount = 0;
  CLineTaker taker(file);
  std::string line;
  for (;;) {
    LineStatus status = ReadLine(source, line);
    if (status == LineStatus::End) break;
    // A read error is not the end of the file: the table would be cut short.
    if (status == LineStatus::Error) return unreadable;
    ++file.lineCount;
    if (IsBlankLine(line)) continue;
    try {
      taker.Take(line);
    } catch (int n) {
      return Error{Message::FaultyLine, n, file.lineCount, {}, {}};
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Error> ReadPointFile(const std::filesystem::path& path, PointFile& file) {
  file.lineCount = 0;
  const Error unreadable{Message::OpenFailed, 0, 0, PathText(path), {}};
  CInputFile input;
  if (!input.Open(path)) return unreadable;
  return ReadLines(input, unreadable, file);
}

std::optional<Error> ReadPointText(std::string_view text, PointFile& file) {
  CTextSource source(text);
  return ReadLines(source, Error{}, file);
}

std::optional<Error> ReadPoints(const std::filesystem::path& path,
                                std::vector<IntersectionPoint>& points, std::int64_t& lineCount) {
  PointFile file;
  std::optional<Error> error = ReadPointFile(path, file);
  if (points.empty()) {
    points = std::move(file.points);
  } else {
    points.insert(points.end(), file.points.begin(), file.points.end());
  }
  lineCount = file.lineCount;
  if (error || !file.stationing.Given()) return error;
  const std::int64_t line =
      file.stationing.start ? file.stationing.startLine : file.stationing.equations.front().line;
  return Error{Message::FaultyLine, Message::StationingNotUsed, line, {}, {}};
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of an input file, shared by the readers of every input: the
// line reader, which reads a file or the same bytes held in text with
// memory bounded by an item rather than a line, the loop over a file's
// lines, and the cursor that reads items and numbers from one line.
#ifndef VELMARO_MODEL_LINES_H
#define VELMARO_MODEL_LINES_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/files.h"

bool IsSpace(char c);

// Reads items and numbers from one line, the way a classic stream would:
// white space separates items, a number ends at the first character that
// cannot continue it.
class CLineCursor {
 public:
  explicit CLineCursor(std::string_view line) : text(line) {}

  // Skips white space; true when the end of the line has been reached.
  bool AtEnd();
  // The next item: a run of characters other than white space.
  bool ReadItem(std::string_view& item);
  // What is left of the line.
  std::string_view Rest() const { return text.substr(pos); }

  enum class Number { Read, End, Bad };
  // The next number. End: only white space was left. Bad: something stands
  // there that is not a finite number (what the number form took of it is
  // consumed).
  Number ReadNumber(double& value);

 private:
  bool Underflows(size_t begin, size_t mantissaEnd, size_t end) const;

  std::string_view text;
  size_t pos = 0;
};

// Whether item is, whole, a finite number as CLineCursor reads one.
bool ParseNumber(std::string_view item, double& value);

// Reads the lines of a file, or of the bytes of one held in text, exactly
// alike. Each line comes without its line feed and comment ("//" to the
// end of the line), and with each run of separators (white space and
// commas) kept as one character, a space, or as its commas when it holds
// any (at most kMostCommas of them), so that empty fields between commas
// stay visible. Memory stays bounded by the item being read: a line with
// an item longer than kLongestItem, or longer than kLongestLine in all,
// ends at once in kCut, which no keyword, number or separator holds, so
// that the line's parse fails where it stands. A parse that looks at no
// more than its first seven items sees every item of a line whole.
class CLineReader {
 public:
  static constexpr size_t kLongestItem = 4096;
  static constexpr size_t kMostCommas = 8;
  static constexpr size_t kLongestLine = 8 * (kLongestItem + kMostCommas);
  static constexpr char kCut = '\x01';

  // The lines of text, which the errors call name: a Ctrl-Z that is its
  // very last byte reads as the end, as in a file.
  CLineReader(std::string_view text, std::string name);
  // The lines of the file at path; Open tells whether it could be opened.
  explicit CLineReader(const std::filesystem::path& path);
  bool Open() const { return opened; }
  // What the errors call the input: the file's path as PathText gives it.
  const std::string& Name() const { return name; }

  enum class Status { Line, End, Error };
  // Reads the next line into line; Error when the file fails on the way.
  Status Next(std::string& line);
  // The lines read so far: the number of the last one.
  std::int64_t LineNumber() const { return number; }

 private:
  int Get() {
    if (fromFile) return file.Get();
    if (pos == text.size()) return CInputFile::kEnd;
    const unsigned char c = static_cast<unsigned char>(text[pos++]);
    if (c == 0x1A && pos == text.size()) return CInputFile::kEnd;
    return c;
  }

  bool fromFile = false, opened = true;
  CInputFile file;
  std::string_view text;
  std::string name;
  size_t pos = 0;
  std::int64_t number = 0;
};

// Removes the comment of the line in place; true when nothing but white
// space is left.
bool IsBlankLine(std::string& line);

// How reading all lines of an input ended: with the last line, with a
// file that failed on the way, or at the first faulty line (its number and
// the number of its fault).
struct LinesRead {
  enum class End { Done, Unreadable, Faulty };
  End end = End::Done;
  int fault = 0;
  std::int64_t line = 0;
};

// Reads every line of reader, handing each one that is not blank to
// take(line), which returns 0 or the number of the line's fault; stops at
// the first fault. reader.LineNumber() is the number of the line taken.
template <typename Take>
LinesRead ReadAllLines(CLineReader& reader, Take&& take) {
  if (!reader.Open()) return LinesRead{LinesRead::End::Unreadable, 0, 0};
  std::string line;
  for (;;) {
    const CLineReader::Status status = reader.Next(line);
    if (status == CLineReader::Status::End) return LinesRead{};
    // A read error is not the end of the file: the table would be cut short.
    if (status == CLineReader::Status::Error) return LinesRead{LinesRead::End::Unreadable, 0, 0};
    if (IsBlankLine(line)) continue;
    if (const int fault = take(line)) return LinesRead{LinesRead::End::Faulty, fault, reader.LineNumber()};
  }
}

#endif

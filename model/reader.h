// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the intersection-point file: the keyword table, the parse of one
// data line (a point, or a station equation) and the reading of a whole
// file or of the same bytes held in text (the lines as model/lines.h reads
// them).
#ifndef VELMARO_MODEL_READER_H
#define VELMARO_MODEL_READER_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "model/lines.h"
#include "model/records.h"
#include "model/stationing.h"

// Keyword (upper case) -> PointKind code; built before the program runs.
extern const std::map<std::string, std::int32_t> keywordTable;

// What a data line holds: a point, with the station text written on an
// end point (empty when there is none), or a station equation.
struct DataLine {
  enum class Kind { Point, Equation };
  Kind kind = Kind::Point;
  IntersectionPoint point;
  std::string station;
  StationEquation equation;  // its line is not set
};

// Fills record from a non-blank line, turning commas into tabs on the way.
// Throws the message number (an int) when the line is faulty.
void ParseLine(DataLine& record, std::string& line);

// What the reader gives of an intersection-point file: its points, the
// numbering of its stations and the number of its lines.
struct PointFile {
  std::vector<IntersectionPoint> points;
  StationingRecords stationing;
  std::int64_t lineCount = 0;
};

// Reads the file into file. The error names the unreadable file (106) or
// the first faulty line with its number and fault (107): a point that is
// faulty, a station on any point but the start, or a station equation
// above the start, out of order, or of a station that an earlier 长链
// repeats (the end of the line, which decides the last fault, is checked
// by CStationing::Make).
std::optional<Error> ReadPointFile(const std::filesystem::path& path, PointFile& file);

// The same for the bytes of a file held in text, read exactly as the file
// would be.
std::optional<Error> ReadPointText(std::string_view text, PointFile& file);

#endif

// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the intersection-point file: the keyword table, the blank-line
// test, the parse of one data line and the reading of a whole file or of
// the same bytes held in text.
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
#include "model/records.h"

// Keyword (upper case) -> PointKind code; built before the program runs.
extern const std::map<std::string, std::int32_t> keywordTable;

// Removes the comment of the line in place; true when nothing but white
// space is left.
bool IsBlankLine(std::string& line);

// Fills record from a non-blank line, turning commas into tabs on the way.
// Throws the message number (an int) when the line is faulty.
void ParseLine(IntersectionPoint& record, std::string& line);

// Reads the file's records into points (appended) and counts its lines in
// lineCount. The error names the unreadable file (106) or the first faulty
// line with its number and fault (107).
std::optional<Error> ReadPoints(const std::filesystem::path& path,
                                std::vector<IntersectionPoint>& points, std::int64_t& lineCount);

// The same for the bytes of a file held in text, read exactly as the file
// would be.
std::optional<Error> ReadPointsText(std::string_view text, std::vector<IntersectionPoint>& points,
                                    std::int64_t& lineCount);

#endif

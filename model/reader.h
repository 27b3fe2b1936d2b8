// Reading the intersection-point file: the keyword table, the blank-line
// test and the parse of one data line.
#ifndef VELMARO_MODEL_READER_H
#define VELMARO_MODEL_READER_H

#include <map>
#include <string>

#include "model/alignment.h"

// Keyword (upper case) -> PointKind code; built before the program runs.
extern const std::map<std::string, std::int32_t> keywordTable;

// Removes the comment of the line in place; true when nothing but white
// space is left.
bool IsBlankLine(std::string& line);

// Fills record from a non-blank line, turning commas into tabs on the way.
// Throws the message number (an int) when the line is faulty.
void ParseLine(IntersectionPoint& record, std::string& line);

#endif

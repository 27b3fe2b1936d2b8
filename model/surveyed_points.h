// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a file of surveyed points, to be located on the line: one point
// a line, either as NAME x y [h] with white space between the items, or in
// the comma-separated form of survey software, NAME,CODE,x,y,h (CODE and
// h may be empty). x is the easting and y the northing, as in the
// intersection-point file.
#ifndef VELMARO_MODEL_SURVEYED_POINTS_H
#define VELMARO_MODEL_SURVEYED_POINTS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "model/lines.h"

struct SurveyedPoint {
  std::string name;
  double x = 0, y = 0;      // easting, northing (m)
  std::optional<double> h;  // the height, when the line gives one
  std::int64_t line = 0;    // its line of the file
};

// Reads the file of surveyed points that lines reads, a file or its bytes
// held in text, into points, in the file's order. The error's message
// names the file (lines.Name()) and, for a faulty line, the line's number
// (its args, in that order; its path and number hold them as well): a
// file that cannot be opened or read (SurveyOpenFailed) or holds no point
// (SurveyNoPoints), or the first line that does not parse
// (SurveyBadCoordinates, SurveyBadHeight, SurveySurplusData,
// SurveyBadFields, SurveyNoName).
std::optional<Error> ReadSurvey(CLineReader& lines, std::vector<SurveyedPoint>& points);

#endif

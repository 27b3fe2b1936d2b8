// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the profile file: one grade change point a line, in rising
// order, as BPD STATION ELEVATION [R], items separated as in the
// intersection-point file. The stations stay as written: they become
// distances only through the line's numbering (geometry/profile.h).
#ifndef VELMARO_MODEL_PROFILE_FILE_H
#define VELMARO_MODEL_PROFILE_FILE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "model/lines.h"

// One grade change point as the file gives it.
struct ProfileLine {
  std::string station;    // a station text, or plain metres
  double elevation = 0;   // m
  double radius = 0;      // of the vertical curve (m); 0 when none is written
  std::int64_t line = 0;  // its line of the file
};

// Reads the profile file that lines reads, a file or its bytes held in
// text, into points, one a grade change point in the file's order. The
// error, with lines.Name() as its path, is OpenFailed for a file that
// cannot be opened or read, or ProfileFaultyLine with the first faulty
// line and its fault: not BPD, no station or one that does not parse, no
// elevation or one that is not a number, an R that is not a number, or an
// item after R. Whether the points make a profile is CProfile's to check.
std::optional<Error> ReadProfile(CLineReader& lines, std::vector<ProfileLine>& points);

#endif

// SPDX-License-Identifier: GPL-3.0-or-later
// The profile sheet (纵断面图) as one SVG file on an A3 landscape sheet: the
// grade line and the vertical curves above, at a vertical scale ten times
// the horizontal one, each grade change point marked with its station,
// elevation and curve; below them the bands 设计坡度, 设计高程, 里程 and
// 平曲线; a title block. No two texts overlap: a text with no room is left
// out. Everything here is a pure function of its arguments.
#ifndef VELMARO_PLAN_PROFILE_SHEET_H
#define VELMARO_PLAN_PROFILE_SHEET_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "geometry/profile.h"
#include "tables/vertical_table.h"

// A curve of the plan in the band 平曲线: from its first to its last main
// point, with its arc between, the side it turns to (+1 left, −1 right).
struct BandCurve {
  double begin = 0, arcBegin = 0, arcEnd = 0, end = 0;  // distances from the start
  double turn = 0;
  std::string text;  // "JD3 R=1200"
};

// A station marked in the band 里程: a kilometre post ("K5") or the digit
// of a hundred metres ("3").
struct BandStation {
  double distance = 0;
  std::string text;
  bool post = false;
};

struct ProfileSheetInputs {
  // Shown in the title block and the document's title; any bytes.
  std::string title;
  const CProfile* profile = nullptr;
  StationNamer name;
  std::vector<BandCurve> curves;
  std::vector<BandStation> stations;
  // Where the band 设计高程 gives the elevation besides the grade change
  // points and the curves' ends: every 100 m and the plan's main points.
  std::vector<double> elevationsAt;
  // N of the horizontal scale 1:N (the vertical one is 1:N/10); 0 chooses
  // the largest of the plan's series at which the profile fits.
  std::int64_t scale = 0;
};

struct ProfileSheetResult {
  std::string svg;
  std::optional<Error> error;
};

ProfileSheetResult ProfileSheetSvg(const ProfileSheetInputs& inputs);

#endif

// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/profile_bands.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "output/format.h"

namespace {

// A radius as engineers write it on a sheet: 1200, 1437.5.
std::string RadiusText(double radius) {
  std::string text = FixedText(std::fabs(radius), 3);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

void AddCurves(const CurveTable& table, ProfileSheetInputs& inputs) {
  for (const CurveRow& row : table.rows) {
    if (row.role != RowRole::Curve || !row.mainStations || !row.radius || !row.deflection) continue;
    const MainStations& m = *row.mainStations;
    // The deflection is positive where the line turns left.
    inputs.curves.push_back(
        {m.zh, m.hy, m.yh, m.hz, *row.deflection > 0 ? 1.0 : -1.0, row.name + " R=" + RadiusText(*row.radius)});
    for (double s : {m.zh, m.hy, m.qz, m.yh, m.hz}) inputs.elevationsAt.push_back(s);
  }
}

// Every 100 m of the numbering between from and to: the numbering's
// values run on with the distance between its equations, so the hundreds
// are found on each stretch between two equations.
void AddHundreds(const CStationing& numbering, double from, double to, ProfileSheetInputs& inputs) {
  std::vector<double> breaks{from};
  for (const CStationing::Equation& e : numbering.Equations())
    if (e.distance > from && e.distance < to) breaks.push_back(e.distance);
  breaks.push_back(to);
  for (size_t k = 0; k + 1 < breaks.size(); ++k) {
    const double start = breaks[k], value = numbering.At(start).value;
    for (double v = std::ceil(value / 100 - 1e-9) * 100;; v += 100) {
      const double s = start + (v - value);
      if (s > breaks[k + 1] + 1e-9 || (k + 2 < breaks.size() && s >= breaks[k + 1])) break;
      const long long hundreds = std::llround(v / 100);
      const bool post = hundreds % 10 == 0;
      const std::string text = post ? std::string(numbering.At(s).prefix) + Format("%d", {hundreds / 10})
                                    : Format("%d", {((hundreds % 10) + 10) % 10});
      inputs.stations.push_back({s, text, post});
      inputs.elevationsAt.push_back(s);
    }
  }
}

}  // namespace

void FillProfileBands(const CurveTable& table, const CStationing& numbering, ProfileSheetInputs& inputs) {
  const std::vector<GradeChange>& changes = inputs.profile->Changes();
  AddCurves(table, inputs);
  AddHundreds(numbering, changes.front().point.distance, changes.back().point.distance, inputs);
  std::sort(inputs.elevationsAt.begin(), inputs.elevationsAt.end());
  // The sheet gives elevations within the profile's ends only.
  const double from = changes.front().point.distance, to = changes.back().point.distance;
  inputs.elevationsAt.erase(std::remove_if(inputs.elevationsAt.begin(), inputs.elevationsAt.end(),
                                           [&](double s) { return s < from || s > to; }),
                            inputs.elevationsAt.end());
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/station_table.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/elements.h"

namespace {

// A point of the alignment and the azimuth of travel there.
struct Located {
  Point_2 point;
  double azimuth;
};

Located At(const LinePoint& p) { return {p.point, p.azimuth}; }

struct MainPoint {
  double station;
  std::string name;
  Located at;
};

// The main points in the order of the chain, those that coincide merged
// into one at the first of them.
std::vector<MainPoint> MainPoints(const AlignmentChain& chain, size_t n) {
  std::vector<MainPoint> points;
  points.push_back({0.0, "QD", {chain.lines[0]->source(), LineAzimuth(chain, 0)}});
  for (size_t i = 1; i + 1 < n; ++i) {
    if (const CUnitCurve* curve = chain.curves[i].curve) {
      const MainStations& st = chain.curves[i].stations;
      const double R = curve->Radius();
      if (HasSpiral(R, curve->lengthIn)) {
        points.push_back({st.zh, "ZH", {curve->GetEntrySpiralStart(), curve->GetEntrySpiralStartAzimuth()}});
        points.push_back({st.hy, "HY", {curve->GetEntryPoint(), curve->GetEntryAzimuth()}});
      } else {
        points.push_back({st.zh, "ZY", {curve->GetEntryPoint(), curve->GetEntryAzimuth()}});
      }
      points.push_back({st.qz, "QZ", At(chain.walk.Evaluate(chain.curves[i].piece, st.qz))});
      if (HasSpiral(R, curve->lengthOut)) {
        points.push_back({st.yh, "YH", {curve->GetExitPoint(), curve->GetExitAzimuth()}});
        points.push_back({st.hz, "HZ", {curve->GetExitSpiralEnd(), curve->GetExitSpiralEndAzimuth()}});
      } else {
        points.push_back({st.hz, "YZ", {curve->GetExitPoint(), curve->GetExitAzimuth()}});
      }
    } else {
      points.push_back({chain.lineStart[i], "JD", {chain.lines[i]->source(), LineAzimuth(chain, i)}});
    }
  }
  points.push_back({chain.length, "ZD", {chain.lines.back()->target(), LineAzimuth(chain, n - 2)}});

  std::vector<MainPoint> merged;
  for (MainPoint& point : points) {
    if (!merged.empty() && std::fabs(point.station - merged.back().station) <= kCoincidence)
      merged.back().name += "/" + point.name;
    else
      merged.push_back(std::move(point));
  }
  return merged;
}

// The main points in order of station.
std::vector<MainPoint> SortedMainPoints(const CurveTable& table) {
  std::vector<MainPoint> mains = MainPoints(table.chain, table.rows.size());
  std::stable_sort(mains.begin(), mains.end(),
                   [](const MainPoint& a, const MainPoint& b) { return a.station < b.station; });
  return mains;
}

// Whether the regular station s stands within kCoincidence of station t,
// so that the main point at t stands for it: the same arithmetic as the
// search in ForEachStation.
bool AtOrAfter(double s, double t) { return s - kCoincidence <= t; }
bool AtOrBefore(double s, double t) { return t <= s + kCoincidence; }

// The multiples k · step with k from 0 to last, as ForEachStation makes
// them, that the main point at t stands for: the k from first to last
// (none when first > last). k · step rises with k, so each condition holds
// on one side of a k that the division finds to within one or two.
std::pair<double, double> StoodFor(double t, double step, double last) {
  double first = std::max(0.0, std::ceil((t - kCoincidence) / step));
  while (first > 0 && AtOrBefore((first - 1) * step, t)) --first;
  while (first <= last && !AtOrBefore(first * step, t)) ++first;
  double end = std::min(last, std::floor((t + kCoincidence) / step));
  while (end < last && AtOrAfter((end + 1) * step, t)) ++end;
  while (end >= 0 && !AtOrAfter(end * step, t)) --end;
  return {first, end};
}

}  // namespace

double StationRowCount(const CurveTable& table, double step) {
  if (!RowsFitChain(table)) return 0;
  const std::vector<MainPoint> mains = SortedMainPoints(table);
  const double length = table.chain.length;
  const auto rows = static_cast<double>(mains.size());
  if (!(step > 0 && std::isfinite(step)) || !(length >= 0)) return rows;
  // The last k with k · step within the line.
  double last = std::floor(length / step);
  // Beyond 2^53 the multiples are no longer one k apart: the count is the
  // division's, an upper bound of the rows.
  if (!(last < 0x1p53)) return last + 1 + rows;
  while ((last + 1) * step <= length) ++last;
  while (last > 0 && !(last * step <= length)) --last;
  // The multiples that a main point stands for; the points rise, and so
  // do the ranges of k they stand for.
  double covered = 0, coveredUpTo = -1;
  for (const MainPoint& point : mains) {
    // A station that is not finite stands for no regular one.
    if (!std::isfinite(point.station)) continue;
    auto [first, end] = StoodFor(point.station, step, last);
    first = std::max(first, coveredUpTo + 1);
    if (first > end) continue;
    covered += end - first + 1;
    coveredUpTo = end;
  }
  return last + 1 - covered + rows;
}

bool ForEachStation(const CurveTable& table, double step, const StationSink& sink) {
  if (!RowsFitChain(table)) return false;
  const AlignmentChain& chain = table.chain;
  // At an equal station a main point comes before a regular one.
  const std::vector<MainPoint> mains = SortedMainPoints(table);
  size_t next = 0;
  StationRow row;
  const auto emitMainsUpTo = [&](double s) {
    for (; next < mains.size() && !(s < mains[next].station); ++next) {
      const MainPoint& point = mains[next];
      row.station = point.station;
      row.point = point.at.point;
      row.azimuth = point.at.azimuth;
      row.name = point.name;
      if (!sink(row)) return false;
    }
    return true;
  };

  // The regular stations, except those that a main point stands for.
  if (step > 0 && std::isfinite(step)) {
    CWalk::Cursor walk(chain.walk);
    for (double k = 0;; ++k) {
      const double s = k * step;
      if (!(s <= chain.length)) break;
      const auto near = std::lower_bound(mains.begin(), mains.end(), s - kCoincidence,
                                         [](const MainPoint& p, double v) { return p.station < v; });
      if (near != mains.end() && near->station <= s + kCoincidence) continue;
      if (!emitMainsUpTo(s)) return false;
      const Located at = At(walk.Evaluate(s));
      row.station = s;
      row.point = at.point;
      row.azimuth = at.azimuth;
      row.name.clear();
      if (!sink(row)) return false;
    }
  }
  return emitMainsUpTo(std::numeric_limits<double>::infinity());
}

std::vector<StationRow> BuildStationTable(const CurveTable& table, double step) {
  std::vector<StationRow> rows;
  ForEachStation(table, step, [&](const StationRow& row) {
    rows.push_back(row);
    return true;
  });
  return rows;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/station_table.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/elements.h"
#include "tables/main_points.h"

namespace {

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
  const std::vector<MainPoint> mains = MergedMainPoints(table);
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
  const std::vector<MainPoint> mains = MergedMainPoints(table);
  size_t next = 0;
  StationRow row;
  const auto emitMainsUpTo = [&](double s) {
    for (; next < mains.size() && !(s < mains[next].station); ++next) {
      const MainPoint& point = mains[next];
      row.station = point.station;
      row.point = point.point;
      row.azimuth = point.azimuth;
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
      const LinePoint at = walk.Evaluate(s);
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/station_table.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/elements.h"
#include "tables/main_points.h"

namespace {

// Whether the regular station s stands within kCoincidence of station t,
// so that the row at t stands for it: the same arithmetic as the search in
// ForEachStation.
bool AtOrAfter(double s, double t) { return s - kCoincidence <= t; }
bool AtOrBefore(double s, double t) { return t <= s + kCoincidence; }

// One stretch of the line numbered without a break: from distance start,
// where the numbering's value is first, to distance end. The multiple
// k · step of the numbering lies at start + (k · step - first), which for
// a line numbered from 0 is k · step itself.
struct Stretch {
  double start, first, end;
  double At(double k, double step) const { return start + (k * step - first); }
};

// The stretches of the table's numbering: one for a line without equation,
// and one more after every equation.
std::vector<Stretch> StretchesOf(const CurveTable& table) {
  std::vector<Stretch> stretches{{0.0, table.numbering.At(0).value, table.chain.length}};
  for (const CStationing::Equation& equation : table.numbering.Equations()) {
    stretches.back().end = equation.distance;
    stretches.push_back({equation.distance, equation.ahead.value, table.chain.length});
  }
  return stretches;
}

// The k of the multiples of step within a stretch, from first to last:
// none when first > last, infinite when the stretch is not finite.
struct Multiples {
  double first, last;
};

Multiples MultiplesIn(const Stretch& stretch, double step) {
  const double length = stretch.end - stretch.start;
  if (!(length >= 0)) return {0, -1};
  double first = std::max(0.0, std::ceil(stretch.first / step));
  if (!(first < 0x1p53)) return {first, first - 1};
  while (first > 0 && stretch.At(first - 1, step) >= stretch.start) --first;
  while (!(stretch.At(first, step) >= stretch.start)) ++first;
  double last = std::floor((stretch.first + length) / step);
  if (!(last < 0x1p53)) return {first, last};
  while (stretch.At(last + 1, step) <= stretch.end) ++last;
  while (last >= first && !(stretch.At(last, step) <= stretch.end)) --last;
  return {first, last};
}

// The k from first to last of the multiples that the row at distance t
// stands for (none when first > last). The distance rises with k, so each
// condition holds on one side of a k that the division finds to within
// one or two.
std::pair<double, double> StoodFor(double t, const Stretch& stretch, double step, const Multiples& k) {
  const double value = t - stretch.start + stretch.first;
  double first = std::max(k.first, std::ceil((value - kCoincidence) / step));
  while (first > k.first && AtOrBefore(stretch.At(first - 1, step), t)) --first;
  while (first <= k.last && !AtOrBefore(stretch.At(first, step), t)) ++first;
  double end = std::min(k.last, std::floor((value + kCoincidence) / step));
  while (end < k.last && AtOrAfter(stretch.At(end + 1, step), t)) ++end;
  while (end >= k.first && !AtOrAfter(stretch.At(end, step), t)) --end;
  return {first, end};
}

// The rows that stand at a place of their own: the main points and the
// equations, in order of station (at an equal station the main points
// first).
std::vector<StationRow> FixedRows(const CurveTable& table, const CProfile* profile) {
  std::vector<StationRow> rows;
  for (const MainPoint& point : MergedMainPoints(table, profile))
    rows.push_back({point.station, point.point, point.azimuth, point.name, nullptr});
  for (const CStationing::Equation& equation : table.numbering.Equations()) {
    const LinePoint at = table.chain.walk.Evaluate(equation.distance);
    rows.push_back({equation.distance, at.point, at.azimuth, "断链", &equation});
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const StationRow& a, const StationRow& b) { return a.station < b.station; });
  return rows;
}

bool Regular(double step) { return step > 0 && std::isfinite(step); }

// The heights at s, none beyond the profile's ends.
std::optional<ProfileHeight> HeightAt(const CProfile& profile, double s) {
  const std::vector<GradeChange>& changes = profile.Changes();
  if (s < changes.front().point.distance || s > changes.back().point.distance) return std::nullopt;
  return profile.At(s);
}

}  // namespace

double StationRowCount(const CurveTable& table, double step, const CProfile* profile) {
  if (!RowsFitChain(table)) return 0;
  const std::vector<StationRow> fixed = FixedRows(table, profile);
  double rows = static_cast<double>(fixed.size());
  if (!Regular(step)) return rows;
  for (const Stretch& stretch : StretchesOf(table)) {
    const Multiples k = MultiplesIn(stretch, step);
    if (!(k.last >= k.first)) continue;
    // Beyond 2^53 the multiples are no longer one k apart: the count is
    // the division's, an upper bound of the rows.
    if (!(k.last < 0x1p53)) return rows + k.last - k.first + 1;
    // The multiples that a fixed row stands for; the rows rise, and so do
    // the ranges of k they stand for.
    double covered = 0, coveredUpTo = k.first - 1;
    for (const StationRow& row : fixed) {
      // A station that is not finite stands for no regular one; a row
      // far from the stretch for none of its multiples.
      if (!std::isfinite(row.station) || row.station < stretch.start - 1 || row.station > stretch.end + 1)
        continue;
      auto [first, end] = StoodFor(row.station, stretch, step, k);
      first = std::max(first, coveredUpTo + 1);
      if (first > end) continue;
      covered += end - first + 1;
      coveredUpTo = end;
    }
    rows += k.last - k.first + 1 - covered;
  }
  return rows;
}

bool ForEachStation(const CurveTable& table, double step, const StationSink& sink, const CProfile* profile) {
  if (!RowsFitChain(table)) return false;
  std::vector<StationRow> fixed = FixedRows(table, profile);
  // Each row with its heights when there is a profile.
  const auto emit = [&](StationRow& row) {
    if (profile) row.height = HeightAt(*profile, row.station);
    return sink(row);
  };
  size_t next = 0;
  const auto emitFixedUpTo = [&](double s) {
    for (; next < fixed.size() && !(s < fixed[next].station); ++next)
      if (!emit(fixed[next])) return false;
    return true;
  };

  // The regular stations, except those that a fixed row stands for.
  if (Regular(step)) {
    CWalk::CCursor walk(table.chain.walk);
    StationRow row;
    for (const Stretch& stretch : StretchesOf(table)) {
      const Multiples k = MultiplesIn(stretch, step);
      for (double n = k.first; n <= k.last; ++n) {
        const double s = stretch.At(n, step);
        const auto near = std::lower_bound(fixed.begin(), fixed.end(), s - kCoincidence,
                                           [](const StationRow& p, double v) { return p.station < v; });
        if (near != fixed.end() && near->station <= s + kCoincidence) continue;
        if (!emitFixedUpTo(s)) return false;
        const LinePoint at = walk.Evaluate(s);
        row.station = s;
        row.point = at.point;
        row.azimuth = at.azimuth;
        if (!emit(row)) return false;
      }
    }
  }
  return emitFixedUpTo(std::numeric_limits<double>::infinity());
}

std::vector<StationRow> BuildStationTable(const CurveTable& table, double step) {
  std::vector<StationRow> rows;
  ForEachStation(table, step, [&](const StationRow& row) {
    rows.push_back(row);
    return true;
  });
  return rows;
}

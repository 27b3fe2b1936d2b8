// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/labels.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

double Norm(const Vector_2& v) { return std::sqrt(v * v); }

// How far a box reaches along a unit axis from its centre.
double Reach(const Box& box, const Vector_2& axis) {
  return box.halfLength * std::fabs(box.along * axis) +
         box.halfWidth * std::fabs(box.along.x() * axis.y() - box.along.y() * axis.x());
}

}  // namespace

// The separating-axis test for two rectangles (the separating hyperplane
// theorem as collision detection uses it): they are apart when their
// shadows on one of the four edge normals do not meet.
bool Overlap(const Box& a, const Box& b) {
  const Vector_2 d = b.centre - a.centre;
  const Vector_2 axes[4] = {a.along, LeftOf(a.along), b.along, LeftOf(b.along)};
  for (const Vector_2& axis : axes)
    if (std::fabs(d * axis) > Reach(a, axis) + Reach(b, axis)) return false;
  return true;
}

Vector_2 Normalized(const Vector_2& v, const Vector_2& fallback) {
  const double n = Norm(v);
  return n > 0 && std::isfinite(n) ? (1 / n) * v : fallback;
}

Box BoxOf(const Rect& r) {
  return {Point_2(0.5 * (r.left + r.right), 0.5 * (r.top + r.bottom)), Vector_2(1, 0), 0.5 * r.Width(),
          0.5 * r.Height()};
}

bool Inside(const Box& box, const Rect& r) {
  const double ex = Reach(box, Vector_2(1, 0)), ey = Reach(box, Vector_2(0, 1));
  const Point_2& c = box.centre;
  return c.x() - ex >= r.left && c.x() + ex <= r.right && c.y() - ey >= r.top && c.y() + ey <= r.bottom;
}

// Boxes are found through the square cells they touch; a cell's key pairs
// its two indices with a prime multiplier (1000003, the multiplier of
// CPython's tuple hash).
template <typename F>
void COccupied::ForCells(const Box& box, F f) {
  const double ex = Reach(box, Vector_2(1, 0)), ey = Reach(box, Vector_2(0, 1));
  if (!std::isfinite(ex + ey + box.centre.x() + box.centre.y())) return;
  const auto cell = [](double v) {
    return static_cast<std::int64_t>(std::floor(std::clamp(v, -1e6, 1e6) / kCell));
  };
  for (std::int64_t i = cell(box.centre.x() - ex); i <= cell(box.centre.x() + ex); ++i)
    for (std::int64_t j = cell(box.centre.y() - ey); j <= cell(box.centre.y() + ey); ++j) f(i * 1000003 + j);
}

void COccupied::Add(Grid& grid, const Box& box) {
  const size_t index = grid.boxes.size();
  grid.boxes.push_back(box);
  ForCells(box, [&](std::int64_t key) { grid.cells[key].push_back(index); });
}

void COccupied::AddSegment(const Point_2& a, const Point_2& b, double halfWidth) {
  const double length = Norm(b - a);
  if (!std::isfinite(length)) return;
  const Vector_2 along = Normalized(b - a, Vector_2(1, 0));
  const int n = std::max(1, static_cast<int>(std::ceil(length / kCell)));
  for (int j = 0; j < n; ++j) {
    const Point_2 p = a + ((j + 0.5) * length / n) * along;
    Add(lines, {p, along, 0.5 * length / n, halfWidth});
  }
}

bool COccupied::Meets(const Grid& grid, const Box& box) {
  bool meets = false;
  ForCells(box, [&](std::int64_t key) {
    if (meets) return;
    const auto found = grid.cells.find(key);
    if (found == grid.cells.end()) return;
    for (size_t index : found->second)
      if (Overlap(box, grid.boxes[index])) {
        meets = true;
        return;
      }
  });
  return meets;
}

size_t COccupied::Lines(const Box& box) const {
  std::vector<size_t> seen;
  ForCells(box, [&](std::int64_t key) {
    const auto found = lines.cells.find(key);
    if (found == lines.cells.end()) return;
    for (size_t index : found->second)
      if (Overlap(box, lines.boxes[index])) seen.push_back(index);
  });
  std::sort(seen.begin(), seen.end());
  return static_cast<size_t>(std::unique(seen.begin(), seen.end()) - seen.begin());
}

namespace {

// The box around a segment, for finding what lies near it.
Box SegmentBox(const Point_2& a, const Point_2& b) {
  const double length = std::sqrt((b - a) * (b - a));
  return {CGAL::midpoint(a, b), Normalized(b - a, Vector_2(1, 0)), 0.5 * length, 0.01};
}

double Turn(const Point_2& p, const Point_2& q, const Point_2& r) {
  return (q.x() - p.x()) * (r.y() - p.y()) - (q.y() - p.y()) * (r.x() - p.x());
}

// Whether the segments cross at a point inside both.
bool Cross(const Point_2& a, const Point_2& b, const Point_2& c, const Point_2& d) {
  return Turn(a, b, c) * Turn(a, b, d) < 0 && Turn(c, d, a) * Turn(c, d, b) < 0;
}

}  // namespace

void COccupied::AddLeader(const Point_2& a, const Point_2& b) {
  const size_t index = leaders.size();
  leaders.emplace_back(a, b);
  ForCells(SegmentBox(a, b), [&](std::int64_t key) { leaderCells[key].push_back(index); });
}

bool COccupied::CrossesLeader(const Point_2& a, const Point_2& b) const {
  bool crosses = false;
  ForCells(SegmentBox(a, b), [&](std::int64_t key) {
    const auto found = leaderCells.find(key);
    if (found == leaderCells.end()) return;
    for (size_t index : found->second)
      crosses = crosses || Cross(a, b, leaders[index].first, leaders[index].second);
  });
  return crosses;
}

size_t COccupied::Points(const Rect& r) const {
  size_t count = 0;
  for (const Grid* grid : {&texts, &lines})
    for (const Box& box : grid->boxes)
      if (r.Contains(box.centre)) ++count;
  return count;
}

Rect COccupied::Bounds() const {
  Rect bounds{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const Grid* grid : {&texts, &lines})
    for (const Box& box : grid->boxes) {
      const double ex = Reach(box, Vector_2(1, 0)), ey = Reach(box, Vector_2(0, 1));
      bounds.left = std::min(bounds.left, box.centre.x() - ex);
      bounds.right = std::max(bounds.right, box.centre.x() + ex);
      bounds.top = std::min(bounds.top, box.centre.y() - ey);
      bounds.bottom = std::max(bounds.bottom, box.centre.y() + ey);
    }
  return bounds;
}

namespace {

Point_2 LeaderEnd(const CrossLabel& label, double shift) {
  return label.point + shift * label.along + label.leader * label.normal;
}

bool HasLeader(const CrossLabel& label, double shift) { return label.leaderAlways || shift != 0; }

// How far apart along the line the labels on one side of it are put.
constexpr double kPitch = 3.5;

// A label goes no farther than this along the line from its point, so that
// leaders stay short and keep the order of their points.
constexpr double kFarthestShift = 4 * kPitch;

}  // namespace

Box CrossBox(const CrossLabel& label, double shift) {
  const double length = TextWidth(label.text, label.size);
  const Point_2 start = LeaderEnd(label, shift) + 0.5 * label.normal;
  return {start + (0.5 * length) * label.normal, label.normal, 0.5 * length + 0.3, 0.5 * label.size + 0.2};
}

void Spread(std::vector<CrossLabel*>& labels, double k) {
  std::stable_sort(labels.begin(), labels.end(),
                   [](const CrossLabel* a, const CrossLabel* b) { return a->station < b->station; });
  // A run: its first label, how many, and where its first one goes
  // (the mean of where each would put it).
  struct Run {
    size_t first, count;
    double offsets;  // the sum of each label's place less its rank times the pitch
    double Start() const { return offsets / static_cast<double>(count); }
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < labels.size(); ++i) {
    runs.push_back({i, 1, labels[i]->station * k});
    while (runs.size() >= 2) {
      Run& a = runs[runs.size() - 2];
      const Run& b = runs.back();
      if (a.Start() + static_cast<double>(a.count) * kPitch <= b.Start()) break;
      a.offsets += b.offsets - static_cast<double>(b.count * a.count) * kPitch;
      a.count += b.count;
      runs.pop_back();
    }
  }
  for (const Run& run : runs)
    for (size_t j = 0; j < run.count; ++j) {
      CrossLabel& label = *labels[run.first + j];
      label.shift = run.Start() + static_cast<double>(j) * kPitch - label.station * k;
    }
}

bool CLabelPlacer::InOrder(const CrossLabel& label, double shift) const {
  const std::map<double, double>& placed = placedBySide[label.side > 0 ? 0 : 1];
  const double along = label.station * k + shift;
  const auto after = placed.upper_bound(label.station);
  if (after != placed.end() && !(along < after->second)) return false;
  if (after == placed.begin()) return true;
  return std::prev(after)->second < along;
}

bool CLabelPlacer::Place(CrossLabel& label, bool moves) {
  // A shift that a crowded run gave beyond the farthest starts again from
  // the label's own point.
  const double farthest = std::min(kFarthestShift, label.farthest);
  const double from = std::fabs(label.shift) <= farthest ? label.shift : 0;
  bool found = false;
  size_t fewest = 0;
  double bestShift = from;
  for (int j = 0; j <= (moves ? 12 : 0); ++j) {
    const double shift = from + (j % 2 == 1 ? 1 : -1) * ((j + 1) / 2) * kPitch;
    if (std::fabs(shift) > farthest || !InOrder(label, shift)) continue;
    if (HasLeader(label, shift) && occupied.CrossesLeader(label.point, LeaderEnd(label, shift))) continue;
    const Box box = CrossBox(label, shift);
    if (!Inside(box, within)) continue;
    if (occupied.MeetsText(box)) continue;
    const size_t lines = occupied.Lines(box);
    if (!found || lines < fewest) {
      found = true;
      fewest = lines;
      bestShift = shift;
    }
    if (lines == 0) break;
  }
  if (!found || (!moves && fewest > 0)) return false;
  label.shift = bestShift;
  occupied.AddText(CrossBox(label, bestShift));
  if (HasLeader(label, bestShift)) occupied.AddLeader(label.point, LeaderEnd(label, bestShift));
  placedBySide[label.side > 0 ? 0 : 1][label.station] = label.station * k + bestShift;
  return true;
}

void WriteCrossLabel(CSvg& leaders, CSvg& texts, const CrossLabel& label) {
  const Point_2 end = LeaderEnd(label, label.shift);
  if (HasLeader(label, label.shift)) leaders.Line(label.leaderCls, label.point, end);
  // Upright: the text reads left to right, or upward when it stands; its
  // turn, as written with three decimals, lies in [-90°, 90°).
  double degrees = std::atan2(label.normal.y(), label.normal.x()) * 180 / pi;
  const bool forward = degrees >= -90.0005 && degrees < 89.9995;
  if (!forward) degrees += degrees > 0 ? -180 : 180;
  const Vector_2 d = forward ? label.normal : -label.normal;
  const Vector_2 down(-d.y(), d.x());
  const Point_2 p = end + 0.5 * label.normal + (0.35 * label.size) * down;
  texts.TurnedLabel(label.cls, p, degrees, label.size, forward ? "start" : "end", label.text);
}

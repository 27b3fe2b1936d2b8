// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/locate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The unit tangent of travel at an azimuth, and the normals to its left
// and to its right (x easting, y northing).
Vector_2 Tangent(double azimuth) { return Vector_2(std::sin(azimuth), std::cos(azimuth)); }
Vector_2 LeftNormal(double azimuth) { return Vector_2(-std::cos(azimuth), std::sin(azimuth)); }
Vector_2 RightNormal(double azimuth) { return Vector_2(std::cos(azimuth), -std::sin(azimuth)); }

// The foot condition: half the rate at which the squared distance from q
// grows along the line at `at`; zero at a foot, negative while the line
// still approaches q.
double Approach(const LinePoint& at, const Point_2& q) { return (at.point - q) * Tangent(at.azimuth); }

// Points sampled along a curved piece for its bounding box.
constexpr int kBoxSamples = 8;
// The pieces of a spiral searched for a change of sign of the foot
// condition, each then searched by Newton's method.
constexpr int kSpiralBrackets = 4;
constexpr int kMaxIterations = 100;

}  // namespace

// One piece's point nearest to q. leaves is -1 where that point is the
// piece's start and the distance still falls toward lower stations, +1
// where it is the end and the distance still falls beyond it, 0 for a foot
// of the perpendicular within the piece.
struct CLocator::Candidate {
  std::size_t k = 0;  // the piece's place in `live`
  double s = 0;
  LinePoint at;
  double distance = kInfinity;
  int leaves = 0;
  // The piece is an arc about q: every one of its points is a foot.
  bool arcAbout = false;
};

struct CLocator::Search {
  Point_2 q;
  double best = kInfinity;
  std::vector<Candidate> near;  // within kSameDistance of the best so far
};

double CLocator::Box::SquaredDistance(const Point_2& p) const {
  const double dx = std::max({0.0, minX - p.x(), p.x() - maxX});
  const double dy = std::max({0.0, minY - p.y(), p.y() - maxY});
  return dx * dx + dy * dy;
}

CLocator::CLocator(const CWalk& walk) : walk(&walk) {
  for (std::size_t i = 0; i < walk.Size(); ++i)
    if (walk.At(i).length > kZeroLength) live.push_back(i);
  if (live.empty()) return;
  nodes.reserve(2 * live.size());
  Build(0, live.size());
}

std::size_t CLocator::Build(std::size_t first, std::size_t last) {
  const std::size_t index = nodes.size();
  nodes.push_back(Node{Box{kInfinity, kInfinity, -kInfinity, -kInfinity}, first, last});
  if (last - first > 1) {
    const std::size_t middle = first + (last - first) / 2;
    const std::size_t left = Build(first, middle), right = Build(middle, last);
    const Box& a = nodes[left].box;
    const Box& b = nodes[right].box;
    nodes[index].box = Box{std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX),
                           std::max(a.maxY, b.maxY)};
    nodes[index].left = left;
    nodes[index].right = right;
    return index;
  }
  // A leaf: the box of points sampled along the piece, widened by what a
  // bend of the piece's curvature can depart from the chords between them
  // and by a centimetre for the closure of a spiral with its arc.
  const Piece piece = walk->At(live[first]);
  const int samples = piece.part == Part::Straight ? 1 : kBoxSamples;
  Box& box = nodes[index].box;
  for (int j = 0; j <= samples; ++j) {
    const Point_2 p = walk->Evaluate(live[first], piece.start + (piece.end - piece.start) * j / samples).point;
    box = Box{std::min(box.minX, p.x()), std::min(box.minY, p.y()), std::max(box.maxX, p.x()),
              std::max(box.maxY, p.y())};
  }
  if (piece.part != Part::Straight) {
    const double step = piece.length / samples, radius = piece.Curve().Radius();
    const double margin = (radius > kZeroLength ? step * step / (4 * radius) : 0) + 0.01;
    box = Box{box.minX - margin, box.minY - margin, box.maxX + margin, box.maxY + margin};
  }
  return index;
}

void CLocator::Descend(std::size_t index, Search& search) const {
  const Node& node = nodes[index];
  const double reach = search.best + kSameDistance;
  if (node.box.SquaredDistance(search.q) > reach * reach) return;
  if (node.last - node.first == 1) {
    Candidate c = Nearest(node.first, search.q);
    if (c.distance <= reach) {
      search.best = std::min(search.best, c.distance);
      search.near.push_back(std::move(c));
    }
    return;
  }
  // The nearer half first, so that the farther one is more often skipped.
  const bool leftFirst =
      nodes[node.left].box.SquaredDistance(search.q) <= nodes[node.right].box.SquaredDistance(search.q);
  Descend(leftFirst ? node.left : node.right, search);
  Descend(leftFirst ? node.right : node.left, search);
}

CLocator::Candidate CLocator::Make(std::size_t k, double s, const Point_2& q) const {
  const Piece piece = walk->At(live[k]);
  Candidate c;
  c.k = k;
  c.s = std::clamp(s, piece.start, piece.end);
  c.at = walk->Evaluate(live[k], c.s);
  c.distance = std::sqrt((c.at.point - q).squared_length());
  const double f = Approach(c.at, q);
  if (c.s <= piece.start && f > kFootTolerance) c.leaves = -1;
  if (c.s >= piece.end && f < -kFootTolerance) c.leaves = 1;
  return c;
}

CLocator::Candidate CLocator::Nearest(std::size_t k, const Point_2& q) const {
  const Piece piece = walk->At(live[k]);
  if (piece.part == Part::Straight) {
    // The projection onto the straight, its ends included.
    const CUnitLine& line = piece.Line();
    const Vector_2 v = line.target() - line.source();
    return Make(k, piece.start + ((q - line.source()) * v) / piece.length, q);
  }
  if (piece.part != Part::Arc) return Make(k, NearestOnSpiral(piece, live[k], q), q);
  // The arc: the point of the circle on the ray from the centre through q,
  // or the arc's end nearer to that ray; q at the centre is at the same
  // distance from every point of the arc.
  const CUnitCurve& curve = piece.Curve();
  const Vector_2 v = q - curve.center();
  if (std::sqrt(v.squared_length()) <= kSameDistance) {
    Candidate c = Make(k, piece.start, q);
    c.leaves = 0;
    c.arcAbout = true;
    return c;
  }
  const double R = curve.Radius();
  double turned = std::fmod(curve.Sense() * (std::atan2(v.y(), v.x()) - curve.angleIn), 2 * pi);
  if (turned < 0) turned += 2 * pi;
  const double span = piece.length / R;
  if (turned > span) turned = turned - span < 2 * pi - turned ? span : 0;
  return Make(k, piece.start + turned * R, q);
}

// The nearest of the spiral's points where the distance from q has a
// minimum: its feet, found in every bracket of the foot condition's sign
// change from approach to recession, and its ends where the distance
// falls beyond them.
double CLocator::NearestOnSpiral(const Piece& piece, std::size_t index, const Point_2& q) const {
  double s[kSpiralBrackets + 1], f[kSpiralBrackets + 1];
  for (int j = 0; j <= kSpiralBrackets; ++j) {
    s[j] = j == kSpiralBrackets ? piece.end : piece.start + (piece.end - piece.start) * j / kSpiralBrackets;
    f[j] = Approach(walk->Evaluate(index, s[j]), q);
  }
  double minima[kSpiralBrackets + 2];
  int count = 0;
  if (f[0] >= 0) minima[count++] = s[0];
  for (int j = 0; j < kSpiralBrackets; ++j)
    if (f[j] < 0 && f[j + 1] >= 0) minima[count++] = FootOnSpiral(index, q, s[j], s[j + 1], f[j], f[j + 1]);
  if (f[kSpiralBrackets] < 0) minima[count++] = s[kSpiralBrackets];
  double nearest = minima[0], least = kInfinity;
  for (int j = 0; count > 1 && j < count; ++j) {
    const double d = (walk->Evaluate(index, minima[j]).point - q).squared_length();
    if (d < least) least = d, nearest = minima[j];
  }
  return nearest;
}

// The foot within [lo, hi], where the foot condition goes from flo < 0 to
// fhi >= 0: Newton's method on f(s) = (P(s) − Q)·T(s), whose derivative is
// f'(s) = 1 + κ(s)·(P(s) − Q)·N(s) with N the normal to the left, from
// where the chord of f crosses zero; a step that would leave the bracket,
// or one where f' is not positive (q beyond the centre of curvature),
// bisects instead. The bracket shrinks with every step.
double CLocator::FootOnSpiral(std::size_t index, const Point_2& q, double lo, double hi, double flo,
                              double fhi) const {
  double s = lo - flo * (hi - lo) / (fhi - flo);
  for (int i = 0; i < kMaxIterations; ++i) {
    const LinePoint at = walk->Evaluate(index, s);
    const Vector_2 w = at.point - q;
    const double f = w * Tangent(at.azimuth);
    const double slope = 1 + at.curvature * (w * LeftNormal(at.azimuth));
    if (f == 0) return s;
    (f < 0 ? lo : hi) = s;
    const double step = slope > 0 ? f / slope : kInfinity;
    if (std::fabs(step) <= kFootTolerance) return std::clamp(s - step, lo, hi);
    const double next = s - step;
    if (next > lo && next < hi) {
      s = next;
      continue;
    }
    s = lo + (hi - lo) / 2;
    if (hi - lo <= kFootTolerance) return s;
  }
  return s;
}

// Whether c's point is a minimum of the distance along the whole line: a
// foot within its piece, an end of the line, or the common end of two
// pieces toward which the distance falls on both.
bool CLocator::IsFoot(const Candidate& c, const Point_2& q) const {
  if (c.leaves == 0) return true;
  // The ends of the line: the distance has its minimum there.
  if ((c.leaves < 0 && c.k == 0) || (c.leaves > 0 && c.k + 1 == live.size())) return true;
  // Between two pieces, as at the outside of a corner.
  const double f = Approach(AtCommonEnd(c), q);
  return c.leaves < 0 ? f <= kFootTolerance : f >= -kFootTolerance;
}

// The neighbouring piece at the end of c's piece where c's point lies.
LinePoint CLocator::AtCommonEnd(const Candidate& c) const {
  const std::size_t n = c.leaves < 0 ? c.k - 1 : c.k + 1;
  const Piece neighbour = walk->At(live[n]);
  return walk->Evaluate(live[n], c.leaves < 0 ? neighbour.end : neighbour.start);
}

Located CLocator::Answer(const Candidate& c, const Point_2& q) const {
  Located located;
  located.foot = c.at;
  located.station = c.s;
  located.distance = c.distance;
  located.outside = (c.leaves < 0 && c.k == 0) || (c.leaves > 0 && c.k + 1 == live.size());
  // The side: by the normal at the foot; at a corner by the sum of the
  // normals of the two pieces that meet there, so that a point outside the
  // corner lies on the side away from the turn.
  Vector_2 side = RightNormal(c.at.azimuth);
  if (c.leaves != 0 && !located.outside) side = side + RightNormal(AtCommonEnd(c).azimuth);
  const double across = (q - c.at.point) * side;
  located.offset = across < 0 ? -c.distance : across > 0 ? c.distance : 0;
  return located;
}

bool CLocator::Better(const Candidate& a, const Candidate& b) {
  const bool arcA = a.at.part == Part::Arc, arcB = b.at.part == Part::Arc;
  return arcA != arcB ? arcA : a.distance < b.distance;
}

// A point that no piece answers: every point when the line has no piece
// longer than kZeroLength, and a point that is not finite.
Located CLocator::Nowhere(const Point_2& point) const {
  Located located;
  located.outside = true;
  if (walk->Size() > 0) located.foot = walk->Evaluate(0.0);
  located.distance = std::sqrt((located.foot.point - point).squared_length());
  return located;
}

Located CLocator::Locate(const Point_2& point) const {
  if (live.empty()) return Nowhere(point);
  Search search;
  search.q = point;
  Descend(0, search);
  // The feet within kSameDistance of the nearest, the first of them in the
  // order of travel answering.
  std::vector<const Candidate*> feet;
  double first = kInfinity;
  bool several = false;
  for (const Candidate& c : search.near) {
    if (c.distance > search.best + kSameDistance || !IsFoot(c, point)) continue;
    feet.push_back(&c);
    first = std::min(first, c.s);
    several = several || c.arcAbout;
  }
  // One foot may come from two pieces: from both at their common end, and
  // from a spiral and its arc within a hair of HY or YH, where the
  // clothoid misses the arc's end by the closure gap. The arc answers
  // there, as it holds both its ends; elsewhere the nearer.
  const Candidate* answer = nullptr;
  for (const Candidate* c : feet) {
    if (c->s > first + kSameDistance) {
      several = true;
    } else if (!answer || Better(*c, *answer)) {
      answer = c;
    }
  }
  if (!answer) {
    // No foot among them: only where a clothoid and its arc do not meet.
    for (const Candidate& c : search.near)
      if (c.distance == search.best) answer = &c;
  }
  if (!answer) return Nowhere(point);
  Located located = Answer(*answer, point);
  located.several = several && !located.outside;
  return located;
}

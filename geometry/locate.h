// SPDX-License-Identifier: GPL-3.0-or-later
// Locating a surveyed point on the line: the foot of the perpendicular
// from the point to the centre line, with its station and the point's
// signed offset.
//
// Every piece of the walk gives the point of its own nearest to the
// surveyed point: a straight by projection, an arc by the point's angle
// about the centre, a spiral by Newton's method on the foot condition
// f(s) = (P(s) − Q)·T(s) = 0, bracketed and kept within the piece, with
// bisection where Newton would leave the bracket. The nearest of them is
// the foot. All points and directions come from the walk's evaluator, so
// a foot lies where the station table puts its station.
//
// Cost. The pieces sit in a binary tree of bounding boxes over runs of
// consecutive pieces, built once with a few evaluations per piece. A point
// descends the tree nearer box first and skips every run whose box lies
// farther than the best distance found so far: O(log n) box tests and a
// handful of piece searches for a point near a line that does not fold
// back on itself, n box tests and n piece searches at worst (a point that
// many pieces pass at about the same distance), so the cost stays within
// points × pieces. A piece search evaluates the line once on a straight or
// an arc, about ten times on a spiral.
#ifndef VELMARO_GEOMETRY_LOCATE_H
#define VELMARO_GEOMETRY_LOCATE_H

#include <cstddef>
#include <vector>

#include "geometry/walk.h"
#include "model/kernel.h"

// How closely a foot's station is found, and how far beyond the normal at
// an end of the line a point may lie and still be located at that end.
constexpr double kFootTolerance = 1e-6;
// Feet whose distances differ by no more than this many metres are at the
// same distance; feet whose stations differ by no more are one foot.
constexpr double kSameDistance = 0.001;

// Where a surveyed point lies against the line.
struct Located {
  // The foot: the nearest point of the line, the direction of travel
  // there, and its piece and part. At a corner without curve, the point of
  // the corner with the direction that arrives there.
  LinePoint foot;
  double station = 0;   // distance from the start of the line to the foot
  double distance = 0;  // from the foot to the point
  // The distance signed by side, as side stakes have it: negative to the
  // left of the direction of travel, positive to the right.
  double offset = 0;
  // The nearest point of the line is its start or its end and the point
  // does not lie on the normal there: the perpendicular falls outside the
  // line and the point has no station (the foot is that end).
  bool outside = false;
  // More than one foot lies at the nearest distance (within
  // kSameDistance), as near a curve's centre or on the bisector of a
  // corner without curve: the foot is the first in the order of travel.
  bool several = false;
};

// Locates points on a walk, which must outlive it. A walk without pieces
// longer than kZeroLength locates every point outside, and so does every
// walk a point that is not finite.
class CLocator {
 public:
  explicit CLocator(const CWalk& walk);

  // The point x easting, y northing.
  Located Locate(const Point_2& point) const;

 private:
  struct Box {
    double minX, minY, maxX, maxY;
    double SquaredDistance(const Point_2& p) const;
  };
  // A run of consecutive pieces [first, last) of `live` and its box; a leaf
  // holds one piece, an inner node its two halves.
  struct Node {
    Box box;
    std::size_t first, last;
    std::size_t left = 0, right = 0;
  };
  struct Candidate;
  struct Search;

  std::size_t Build(std::size_t first, std::size_t last);
  void Descend(std::size_t node, Search& search) const;
  Candidate Nearest(std::size_t k, const Point_2& q) const;
  Candidate Make(std::size_t k, double s, const Point_2& q) const;
  double NearestOnSpiral(const Piece& piece, std::size_t index, const Point_2& q) const;
  double FootOnSpiral(std::size_t index, const Point_2& q, double lo, double hi, double flo, double fhi) const;
  bool IsFoot(const Candidate& c, const Point_2& q) const;
  LinePoint AtCommonEnd(const Candidate& c) const;
  static bool Better(const Candidate& a, const Candidate& b);
  Located Answer(const Candidate& c, const Point_2& q) const;
  Located Nowhere(const Point_2& point) const;

  const CWalk* walk;
  // The walk's index of every piece longer than kZeroLength, in order: the
  // shorter ones move a foot by less than that.
  std::vector<std::size_t> live;
  std::vector<Node> nodes;
};

#endif

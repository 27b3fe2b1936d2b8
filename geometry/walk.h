// SPDX-License-Identifier: GPL-3.0-or-later
// The walk along the line: the element chain as pieces (straights, and the
// entry spiral, circular arc and exit spiral of every curve) with the
// stations where they begin, and the one evaluator of the line, which
// answers for a station the point, the direction of travel, the piece and
// the distance into it, and the curvature.
//
// Stations add up the piece lengths in the order of travel, every one as
// its element gives it. Pieces shorter than kZeroLength follow one rule: a
// spiral exists in the geometry unless its length is zero (HasSpiral), and
// a piece is written or drawn as its own only when it is longer than
// kZeroLength (IsWrittenLength). The two rules meet the files thus:
//   Every    the stations count every spiral as its length says: the axes
//            file, the tables, the plan and the drawing
//   Written  the stations count a spiral only when it is written
//            (SpiralIsWritten): the Geopak file and LandXML, which have no
//            piece to carry a shorter one's length
// Straights and arcs count in both; the Geopak file writes them however
// short they are, LandXML and the drawing only those longer than
// kZeroLength. The two rules differ only where a spiral is no longer than
// kZeroLength and not of length zero.
#ifndef VELMARO_GEOMETRY_WALK_H
#define VELMARO_GEOMETRY_WALK_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/elements.h"

// The parts of the line: a straight, and the three parts of a curve.
enum class Part : std::uint8_t { Straight, EntrySpiral, Arc, ExitSpiral };

// Which spirals the stations count (see above).
enum class SpiralStations { Every, Written };

// One piece of the line: its part, its element (the CUnitLine of a
// straight, else the CUnitCurve), its length as the element gives it, and
// the stations where it begins and ends, end = start + length.
struct Piece {
  Part part = Part::Straight;
  const CUnitBase* element = nullptr;
  double length = 0;
  double start = 0, end = 0;

  const CUnitLine& Line() const { return static_cast<const CUnitLine&>(*element); }
  const CUnitCurve& Curve() const { return static_cast<const CUnitCurve&>(*element); }
};

// The length of a straight.
inline double StraightLength(const CUnitLine& line) { return std::sqrt(line.squared_length()); }

// Walks the elements in the order of travel and hands every piece to
// visit, the stations counted by rule from origin on; returns the station
// where the line ends. Under Every a curve gives all three of its parts, a spiral of
// length zero as well; under Written only the spirals that are written.
// Elements that are neither straight nor curve are passed over.
template <class Visit>
double WalkPieces(const ElementList& elements, SpiralStations rule, double origin, Visit&& visit) {
  double s = origin;
  Piece piece;
  auto step = [&](Part part, const CUnitBase& element, double length) {
    piece.part = part;
    piece.element = &element;
    piece.length = length;
    piece.start = s;
    piece.end = s += length;
    visit(static_cast<const Piece&>(piece));
  };
  for (const auto& element : elements) {
    if (element->GetType() == UnitType::Line) {
      step(Part::Straight, *element, StraightLength(static_cast<const CUnitLine&>(*element)));
    } else if (element->GetType() == UnitType::Curve) {
      const CUnitCurve& curve = static_cast<const CUnitCurve&>(*element);
      const bool every = rule == SpiralStations::Every;
      if (every || SpiralIsWritten(curve.lengthIn)) step(Part::EntrySpiral, curve, curve.lengthIn);
      step(Part::Arc, curve, curve.GetArcLength());
      if (every || SpiralIsWritten(curve.lengthOut)) step(Part::ExitSpiral, curve, curve.lengthOut);
    }
  }
  return s;
}

// A point of the line as the evaluator finds it.
struct LinePoint {
  Point_2 point{0, 0};
  // Of travel, from north clockwise.
  double azimuth = 0;
  // Signed, positive where the line turns left (counterclockwise), 1/m.
  double curvature = 0;
  // The piece (its index in the walk) and the part whose formula placed
  // the point, and the distance into that part from where it begins. A
  // station on a spiral too short to be one (HasSpiral) lies on the arc's
  // continuation, at a distance before the arc's start.
  std::size_t piece = 0;
  Part part = Part::Straight;
  double into = 0;
};

// The line as its pieces under the rule Every, for evaluating it at any
// station. The elements must outlive it.
class CWalk {
 public:
  CWalk() = default;
  explicit CWalk(const ElementList& elements);

  std::size_t Size() const { return pieces.size(); }
  double Length() const { return length; }
  Piece At(std::size_t index) const;

  // The piece that holds station s: the first that ends beyond s, the last
  // for a station at or beyond the end (a binary search over the starts).
  std::size_t PieceAt(double s) const;

  // The point at station s, and at station s evaluated on the element of
  // a given piece (a station of a curve by the curve's parts, whichever of
  // its three pieces is named; beyond a piece's ends on its continuation).
  // Within a curve, the arc holds both its ends and a spiral only the
  // stations strictly before HY or after YH.
  LinePoint Evaluate(double s) const { return pieces.empty() ? LinePoint{} : Evaluate(PieceAt(s), s); }
  LinePoint Evaluate(std::size_t piece, double s) const;

  // A walk that keeps its place: stations asked in rising order cost O(1)
  // each; one below the last is found from the start again.
  class CCursor {
   public:
    explicit CCursor(const CWalk& walk) : walk(&walk) {}
    LinePoint Evaluate(double s);

   private:
    const CWalk* walk;
    std::size_t piece = 0;
  };

 private:
  // Kept small: one per piece for the whole line.
  struct Stop {
    const CUnitBase* element;
    double start;
    Part part;
  };
  double End(std::size_t index) const {
    return index + 1 < pieces.size() ? pieces[index + 1].start : length;
  }

  std::vector<Stop> pieces;
  double length = 0;
};

// The point j (0 to n) of a spiral cut into n equal steps in the order of
// travel, on the exact clothoid: from ZH (j = 0) to the clothoid's end at
// HY on the entry side, from the clothoid's end at YH to HZ (j = n) on the
// exit side.
Point_2 SpiralStep(const CUnitCurve& curve, Side side, int j, int n);

#endif

// SPDX-License-Identifier: GPL-3.0-or-later
// The curve element table (曲线要素表): one row per input point with its
// deflection, radius, spirals, tangent lengths, curve lengths, external
// distance, the stations of its main points and the design warnings, made
// from one walk of the element chain; and the closure of every spiral: how
// far the exact clothoid from the spiral's outer end misses the arc end
// that the element geometry placed. A pure function of its arguments.
#ifndef VELMARO_TABLES_CURVE_TABLE_H
#define VELMARO_TABLES_CURVE_TABLE_H

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "model/kernel.h"
#include "model/records.h"
#include "model/stationing.h"
#include "tables/chain.h"

// What an input point is in the built alignment.
enum class RowRole {
  Start,   // QD: the first record
  Curve,   // an intersection point or centre with its curve
  Corner,  // an intersection point whose curve was dropped (radius 0)
  End,     // ZD: the last record
};

// How the exact clothoid of one spiral, laid from its outer end (ZH for
// the entry spiral, HZ for the exit spiral) along the straight and turning
// toward the curve, meets the arc end that the element geometry placed
// with the series formulas of the shift and the tangent offset.
struct SpiralClosure {
  bool present = false;         // the curve has a spiral on this side
  Point_2 clothoidEnd{0, 0};    // where the exact clothoid ends
  double gap = 0;               // its distance from HY (entry) or YH (exit)
  double angleGap = 0;          // its tangent's direction less the arc's, radians
};

// Closure gaps above this many metres are warned about.
constexpr double kClosureTolerance = 0.001;

// Stations closer than this many metres are one point of the station table.
constexpr double kCoincidence = 0.0005;

// One row of the curve element table. A field that does not apply to the
// row is empty: the deflection and the curve columns for QD and ZD, the
// main points for a corner without curve, the columns toward the next point
// for ZD, and the point and its tangents when the straights before and
// after a centre record do not cross (parallel within 1e-9 radians, as a
// turn of 180° makes them).
struct CurveRow {
  std::string name;  // QD, JD1, JD2, ..., ZD
  RowRole role = RowRole::Start;
  std::int32_t kind = 0;  // PointKind of the record as read

  // The point: as read for a JD/IP record, QD and ZD; for a CE record the
  // crossing of the straights before and after its curve.
  std::optional<Point_2> point;
  // Its station: ZH + T1 for a curve, where the straight bends for a corner.
  std::optional<double> station;

  // Signed total change of direction, counterclockwise (left) positive:
  // the curve's own for a curve, the angle between the straights for a
  // corner.
  std::optional<double> deflection;
  std::optional<double> radius, lengthIn, lengthOut;
  // T1 from the point back to ZH and T2 from the point on to HZ, each
  // measured along its straight in the direction of travel: negative where
  // a curve that loops round outside its corner leaves the straight beyond
  // the point.
  std::optional<double> tangentIn, tangentOut;
  std::optional<double> arcLength, curveLength;  // the arc; spirals and arc
  std::optional<double> external;                // E: point to centre, less R
  std::optional<double> difference;              // D = T1 + T2 - curve length
  std::optional<MainStations> mainStations;
  bool entrySpiral = false, exitSpiral = false;

  // Toward the next point: the distance to it, and the azimuth and length
  // of the straight that leaves this point (from HZ to the next ZH).
  std::optional<double> distanceToNext, azimuthOut, straightLength;

  SpiralClosure entryClosure, exitClosure;
  std::vector<Warning> warnings;  // in a fixed order
};

struct CurveTable {
  std::vector<CurveRow> rows;
  AlignmentChain chain;  // the walk the rows were made from; its length is
                         // the station at the end of the alignment
  // Why no table could be built (the element chain does not belong to the
  // records); nothing when the rows are valid.
  std::optional<Error> error;
  // The numbering of the line's stations: every table, the plan and the
  // drawing show the stations of the chain's distances in it.
  CStationing numbering = CStationing();
};

// The curve element table of an alignment. loaded holds the records as the
// reader gave them (before FitCurves), elements the chain BuildElements
// made from them, which must outlive the table, numbering that of its
// stations. An equation that lies on a curve, between its ZH and its HZ,
// is warned about on the curve's row (EquationOnCurve).
CurveTable BuildCurveTable(const std::vector<IntersectionPoint>& loaded,
                           const std::list<std::unique_ptr<CUnitBase>>& elements,
                           const CStationing& numbering = CStationing());

// Whether the rows and the chain belong together, as BuildCurveTable makes
// them when it has no error: a line between every two records, and a curve
// with its main stations for every curve row and for no other.
bool RowsFitChain(const CurveTable& table);

// The text of a design warning, from the catalogue of the program that
// shows it.
using TextOfWarning = std::function<std::string(const Warning&)>;

// Every warning of the table as "JDn: text", in row order.
std::vector<std::string> WarningLines(const CurveTable& table, const TextOfWarning& text);

#endif

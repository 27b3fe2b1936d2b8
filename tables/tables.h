// The two tables that go into design documents and out to the survey
// crews, derived from the same element chain the writers use:
// - the curve element table (曲线要素表): one row per input point with its
//   deflection, radius, spirals, tangent lengths, curve lengths, external
//   distance, the stations of its main points and the design warnings;
// - the station coordinate table (逐桩坐标表): position and direction of
//   travel at every station interval and at every main point, with the
//   transition spirals on the exact clothoid;
// - the closure of every spiral: how far the exact clothoid from the
//   spiral's outer end misses the arc end that the element geometry placed;
// - the texts of both tables: station and angle texts and the complete
//   bytes of the two CSV files.
// Everything here is a pure function of its arguments: nothing is shown,
// written or kept.
#ifndef VELMARO_TABLES_TABLES_H
#define VELMARO_TABLES_TABLES_H

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/kernel.h"
#include "model/records.h"
#include "output/format.h"

class CUnitCurve;
class CUnitLine;

// What an input point is in the built alignment.
enum class RowRole {
  Start,   // QD: the first record
  Curve,   // an intersection point or centre with its curve
  Corner,  // an intersection point whose curve was dropped (radius 0)
  End,     // ZD: the last record
};

// Stations of a curve's main points. Without an entry spiral ZH = HY (the
// point ZY), without an exit spiral YH = HZ (YZ).
struct MainStations {
  double zh = 0, hy = 0, qz = 0, yh = 0, hz = 0;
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
  std::vector<std::string> warnings;  // Chinese texts, in a fixed order
};

// The element chain read against the records: line k runs from record k
// to record k + 1, and record i (0 < i < n - 1) has a curve between line
// i - 1 and line i or none. Stations advance exactly as the axes writer
// advances them. The pointers are into the element list the table was
// built from, which must outlive it.
struct AlignmentChain {
  struct Curve {
    const CUnitCurve* curve = nullptr;
    MainStations stations;
  };
  std::vector<const CUnitLine*> lines;
  std::vector<double> lineStart;  // station where line k begins
  std::vector<Curve> curves;      // by record
  double length = 0;
};

struct CurveTable {
  std::vector<CurveRow> rows;
  AlignmentChain chain;  // the walk the rows were made from
  double length = 0;  // the station at the end of the alignment
  // Why no table could be built (the element chain does not belong to the
  // records); empty when the rows are valid.
  std::string error;
};

// The curve element table of an alignment. loaded holds the records as the
// reader gave them (before FitCurves), elements the chain BuildElements
// made from them. Stations run from 0 at the first line and add up the
// element lengths in chain order.
CurveTable BuildCurveTable(const std::vector<IntersectionPoint>& loaded,
                           const std::list<std::unique_ptr<CUnitBase>>& elements);

// Every warning of the table as "JDn: text", in row order.
std::vector<std::string> WarningLines(const CurveTable& table);

// One row of the station coordinate table.
struct StationRow {
  double station = 0;
  Point_2 point{0, 0};
  // Of travel, from north clockwise; at QD, at a corner without curve and
  // at ZD the direction of the straight that leaves it (ZD: that arrives).
  double azimuth = 0;
  std::string name;    // empty for a regular station; QD, ZH, HZ/ZH, JD, ...
};

// The station coordinate table: the start, every multiple of step, every
// main point and the end, in order of station. A multiple of step within
// kCoincidence of a main point is that point's row; main points within
// kCoincidence of each other are one row named by all of them, joined by
// "/". Main points lie where the element geometry puts them (HY and YH on
// the arc); other stations lie on the line, on the circle, or on the exact
// clothoid of the spiral from its outer end, so a station just before HY
// is off the arc by up to the spiral's closure gap. A step that is not a positive number gives the main
// points alone; a table with an error gives no rows.
std::vector<StationRow> BuildStationTable(const CurveTable& table, double step);

// A field of a CSV row: quoted, with its quotes doubled, only when it holds
// a comma, a quote or a line break.
std::string CsvField(std::string_view text);

// The complete bytes of the two CSV files: UTF-8 with a byte-order mark,
// CR LF line ends, one header row.
std::string CurvesCsv(const CurveTable& table);
std::string StationsCsv(const std::vector<StationRow>& rows);

#endif

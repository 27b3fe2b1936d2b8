// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/curve_table.h"

#include <boost/variant/get.hpp>
#include <algorithm>
#include <cmath>

#include <CGAL/intersections.h>

#include "geometry/elements.h"
#include "output/format.h"

namespace {

using ElementList = std::list<std::unique_ptr<CUnitBase>>;

// An angle reduced to [-pi, pi].
double Reduced(double angle) { return std::remainder(angle, 2 * pi); }

// Where two lines through p and q along the unit vectors u and v cross;
// nothing when they are parallel. Lines within 1e-9 radians (0.0002″) of
// parallel, as a turn of 180° gives them after rounding, count as
// parallel: they would cross far beyond the alignment.
std::optional<Point_2> Crossing(const Point_2& p, const Vector_2& u, const Point_2& q,
                                const Vector_2& v) {
  if (!(std::fabs(CGAL::determinant(u, v)) >= 1e-9)) return std::nullopt;
  const auto result = CGAL::intersection(Line_2(p, u), Line_2(q, v));
  if (!result) return std::nullopt;
  if (const Point_2* point = boost::get<Point_2>(&*result)) return *point;
  return std::nullopt;
}

// The closure of a side's spiral: where its exact clothoid ends against
// the arc's end.
SpiralClosure Closure(const CUnitCurve& curve, Side side) {
  SpiralClosure closure;
  const double length = curve.SpiralLength(side);
  if (!HasSpiral(curve.Radius(), length)) return closure;
  const CUnitCurve::SpiralPoint end = curve.OnSpiral(side, std::fabs(length));
  closure.present = true;
  closure.clothoidEnd = end.point;
  closure.gap = std::sqrt((closure.clothoidEnd - curve.ArcEnd(side)).squared_length());
  closure.angleGap = Reduced(end.angle - curve.TravelAngle(curve.ArcEndAngle(side)));
  return closure;
}

// The azimuth of the straight that leaves record k. A straight shorter than
// 1 mm has no direction of its own worth the name (its two ends are nearly
// the same point): it takes the direction of travel at the end of the curve
// before it, or failing that at the start of the curve after it.
double StraightAzimuth(const AlignmentChain& chain, size_t k) {
  if (LineLength(chain, k) < 0.001) {
    if (const CUnitCurve* before = chain.curves[k].curve) return before->GetExitSpiralEndAzimuth();
    if (const CUnitCurve* after = chain.curves[k + 1].curve) return after->GetEntrySpiralStartAzimuth();
  }
  return LineAzimuth(chain, k);
}

std::string PointName(size_t index) {
  std::string name;
  FormatToBuffer(name, "JD%d", {static_cast<int>(index)});
  return name;
}

Warning ClosureWarning(const char* side, double gap) {
  return {Message::SpiralClosure, {side, Format("%.3f", {gap * 1000})}};
}

// Fills the row of a curve, all but its warnings.
void FillCurve(CurveRow& row, const IntersectionPoint& record, const AlignmentChain::Curve& entry) {
  const CUnitCurve& curve = *entry.curve;
  const double R = curve.Radius();
  const Vector_2 in = Unit(curve.GetEntrySpiralStartAngle());
  const Vector_2 out = Unit(curve.GetExitSpiralEndAngle());
  const Point_2 zh = curve.GetEntrySpiralStart();
  const Point_2 hz = curve.GetExitSpiralEnd();

  row.role = RowRole::Curve;
  row.point = record.kind == PointKind::Centre ? Crossing(zh, in, hz, out)
                                               : std::optional<Point_2>(record.point);
  // The turn takes its sense from the circle: GetDeflection gives a
  // counterclockwise curve whose arc has length zero (the spirals take the
  // whole turn) the sign of a clockwise one.
  row.deflection = curve.Sense() * std::fabs(curve.GetDeflection());
  row.radius = R;
  row.lengthIn = curve.lengthIn;
  row.lengthOut = curve.lengthOut;
  const double arc = curve.GetArcLength();
  const double length = (arc + curve.lengthIn) + curve.lengthOut;
  row.arcLength = arc;
  row.curveLength = length;
  row.mainStations = entry.stations;
  row.entrySpiral = HasSpiral(R, curve.lengthIn);
  row.exitSpiral = HasSpiral(R, curve.lengthOut);
  if (row.point) {
    const Point_2 p = *row.point;
    const double t1 = (p - zh) * in;
    const double t2 = (hz - p) * out;
    row.tangentIn = t1;
    row.tangentOut = t2;
    row.station = entry.stations.zh + t1;
    row.external = std::sqrt((p - curve.center()).squared_length()) - R;
    row.difference = (t1 + t2) - length;
  }
  row.entryClosure = Closure(curve, Side::Entry);
  row.exitClosure = Closure(curve, Side::Exit);
}

// Whether p lies on the segment from a to b, within tolerance metres.
bool OnLeg(const Point_2& p, const Point_2& a, const Point_2& b, double tolerance) {
  const Vector_2 leg = b - a;
  const double length = std::sqrt(leg.squared_length());
  if (!(length > 0)) return false;
  const Vector_2 u = leg / length;
  const double along = (p - a) * u;
  const double across = CGAL::determinant(u, p - a);
  return std::fabs(across) <= tolerance && along >= -tolerance && along <= length + tolerance;
}

// One second of arc.
const double kSecond = pi / 180 / 3600;

// Whether the legs to the points before and after an intersection point
// are known: the curve is then measured against them.
bool HasLegs(const CurveRow& row, const CurveRow& before, const CurveRow& after) {
  return row.kind == PointKind::Intersection && row.point && before.point && after.point;
}

// The way the corner of a curve turns: as its legs do at an intersection
// point, and as the straights in and out do where the legs are unknown or
// run straight on. The straights alone would mislead where a curve too
// large for its legs makes the tangent chain leave the points: they may
// then turn the other way.
CGAL::Orientation CornerTurn(const CurveRow& row, const CurveRow& before, const CurveRow& after,
                             const CUnitCurve& curve) {
  if (HasLegs(row, before, after)) {
    const CGAL::Orientation legs = CGAL::orientation(*row.point - *before.point, *after.point - *row.point);
    if (legs != CGAL::COLLINEAR) return legs;
  }
  return CGAL::orientation(Unit(curve.GetEntrySpiralStartAngle()), Unit(curve.GetExitSpiralEndAngle()));
}

// A curve given by its intersection point follows its corner: it turns as
// the legs from the points before and after turn at its point, and its
// tangent points ZH and HZ lie on those legs. Tangents that are too long
// for their legs make the tangent chain leave the points, and the curve
// turns by less than its corner.
void CheckLegs(CurveRow& row, const CurveRow& before, const CurveRow& after, const CUnitCurve& curve) {
  if (!HasLegs(row, before, after)) return;
  const Point_2 p = *row.point;
  const Vector_2 in = p - *before.point, out = *after.point - p;
  const double corner = std::atan2(CGAL::determinant(in, out), in * out);
  const bool turns = std::fabs(*row.deflection - corner) > kSecond;
  const bool onLegs = OnLeg(curve.GetEntrySpiralStart(), *before.point, p, kClosureTolerance) &&
                      OnLeg(curve.GetExitSpiralEnd(), p, *after.point, kClosureTolerance);
  const std::vector<std::string> angles = {AngleText(std::fabs(*row.deflection)), AngleText(std::fabs(corner))};
  if (turns && !onLegs)
    row.warnings.push_back({Message::CurveOffItsLegs, angles});
  else if (turns)
    row.warnings.push_back({Message::CurveTurnsOtherwise, angles});
  else if (!onLegs)
    row.warnings.push_back({Message::TangentPointsOffLegs, {}});
}

// The warnings of a curve's row, in a fixed order: a radius against the
// turn of its corner (the curve loops round outside it, and is not
// measured against its legs as well), straights that do not cross, the
// closure of each spiral, a curve that does not follow its legs.
void CheckCurve(CurveRow& row, const CurveRow& before, const CurveRow& after, const CUnitCurve& curve) {
  const CGAL::Orientation corner = CornerTurn(row, before, after, curve);
  const double turn = *row.deflection;
  // Straights that do not cross (no point) make no corner to compare with.
  const bool reversed =
      row.point && ((corner == CGAL::LEFT_TURN && turn < 0) || (corner == CGAL::RIGHT_TURN && turn > 0));
  if (reversed)
    row.warnings.push_back({turn > 0 ? Message::RadiusAgainstRightCorner : Message::RadiusAgainstLeftCorner, {}});
  if (!row.point) row.warnings.push_back({Message::ParallelStraights, {}});
  if (row.entryClosure.gap > kClosureTolerance) row.warnings.push_back(ClosureWarning("1", row.entryClosure.gap));
  if (row.exitClosure.gap > kClosureTolerance) row.warnings.push_back(ClosureWarning("2", row.exitClosure.gap));
  if (!reversed) CheckLegs(row, before, after, curve);
}

void FillCorner(CurveRow& row, const IntersectionPoint& record, const AlignmentChain& chain, size_t i) {
  const Vector_2 in = LineDirection(chain, i - 1);
  const Vector_2 out = LineDirection(chain, i);
  const Point_2 junction = chain.lines[i]->source();
  row.role = RowRole::Corner;
  if (record.kind == PointKind::Centre)
    row.point = Crossing(chain.lines[i - 1]->target(), in, junction, out).value_or(junction);
  else
    row.point = record.point;
  row.station = chain.lineStart[i];
  const double deflection = std::atan2(CGAL::determinant(in, out), in * out);
  row.deflection = deflection;
  row.radius = row.lengthIn = row.lengthOut = 0.0;
  row.tangentIn = row.tangentOut = 0.0;
  row.arcLength = row.curveLength = 0.0;
  row.external = row.difference = 0.0;
  // A turn that shows as at least one second of arc.
  const std::string turn = AngleText(std::fabs(deflection));
  if (!turn.empty() && turn != "0°00′00″") row.warnings.push_back({Message::CornerTurns, {turn}});
}

// Warns about each equation that lies within a curve, beyond kCoincidence
// from its ZH and its HZ: equations belong on straights.
void CheckEquations(CurveTable& table) {
  for (const CStationing::Equation& equation : table.numbering.Equations()) {
    for (size_t i = 1; i + 1 < table.rows.size(); ++i) {
      const std::optional<MainStations>& st = table.rows[i].mainStations;
      if (st && st->zh + kCoincidence < equation.distance && equation.distance < st->hz - kCoincidence)
        table.rows[i].warnings.push_back({Message::EquationOnCurve, {EquationText(equation)}});
    }
  }
}

}  // namespace

CurveTable BuildCurveTable(const std::vector<IntersectionPoint>& loaded, const ElementList& elements,
                           const CStationing& numbering) {
  CurveTable table;
  table.numbering = numbering;
  AlignmentChain& chain = table.chain;
  if (!WalkChain(elements, loaded.size(), chain)) {
    table.error = Error{Message::TableMismatch, 0, 0, {}, {}};
    return table;
  }
  const size_t n = loaded.size();
  table.rows.resize(n);
  for (size_t i = 0; i < n; ++i) {
    CurveRow& row = table.rows[i];
    row.kind = loaded[i].kind;
    if (i == 0) {
      row.name = "QD";
      row.role = RowRole::Start;
      row.point = loaded[i].point;
      row.station = 0.0;
    } else if (i + 1 == n) {
      row.name = "ZD";
      row.role = RowRole::End;
      row.point = loaded[i].point;
      row.station = chain.length;
    } else {
      row.name = PointName(i);
      if (chain.curves[i].curve)
        FillCurve(row, loaded[i], chain.curves[i]);
      else
        FillCorner(row, loaded[i], chain, i);
    }
  }
  for (size_t i = 1; i + 1 < n; ++i)
    if (chain.curves[i].curve)
      CheckCurve(table.rows[i], table.rows[i - 1], table.rows[i + 1], *chain.curves[i].curve);
  for (size_t i = 0; i + 1 < n; ++i) {
    CurveRow& row = table.rows[i];
    const CurveRow& next = table.rows[i + 1];
    if (row.point && next.point) row.distanceToNext = std::sqrt((*next.point - *row.point).squared_length());
    row.azimuthOut = StraightAzimuth(chain, i);
    row.straightLength = LineLength(chain, i);
    // Two curves without a straight between them: the curvature jumps
    // unless both facing sides have a spiral.
    if (row.role == RowRole::Curve && next.role == RowRole::Curve && *row.straightLength <= kCoincidence &&
        !(row.exitSpiral && next.entrySpiral))
      row.warnings.push_back({Message::NoStraightBetween, {next.name}});
  }
  CheckEquations(table);
  return table;
}

bool RowsFitChain(const CurveTable& table) {
  const AlignmentChain& chain = table.chain;
  const size_t n = table.rows.size();
  if (table.error || n < 2 || chain.lines.size() + 1 != n || chain.curves.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    const bool curve = chain.curves[i].curve != nullptr;
    if (curve != (table.rows[i].role == RowRole::Curve)) return false;
    if (curve && !table.rows[i].mainStations) return false;
  }
  return std::all_of(chain.lines.begin(), chain.lines.end(), [](const CUnitLine* line) { return line; });
}

std::vector<std::string> WarningLines(const CurveTable& table, const TextOfWarning& text) {
  std::vector<std::string> lines;
  for (const CurveRow& row : table.rows)
    for (const Warning& warning : row.warnings) lines.push_back(row.name + ": " + text(warning));
  return lines;
}


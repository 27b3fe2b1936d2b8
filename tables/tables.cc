#include "tables/tables.h"

#include <algorithm>
#include <boost/variant/get.hpp>
#include <cmath>

#include <CGAL/intersections.h>

#include "geometry/elements.h"
#include "output/format.h"
#include "geometry/clothoid.h"
#include "tables/cells.h"

namespace {


using ElementList = std::list<std::unique_ptr<CUnitBase>>;

// ---------------------------------------------------------------------------
// Geometry of one curve element, with the same expressions as the element
// measures so that the tables agree with the writers to the last bit.

double Length(const Segment_2& segment) { return std::sqrt(segment.squared_length()); }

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

// A point of the alignment and the azimuth of travel there.
struct Located {
  Point_2 point;
  double azimuth;
};

// The exact clothoids of the two spirals: the entry spiral from ZH along
// the incoming straight, the exit spiral back from HZ along the outgoing
// straight, each turning toward the curve. distance counts from the
// spiral's outer end.
Located OnEntrySpiral(const CUnitCurve& curve, double distance) {
  const CUnitCurve::SpiralPoint p = curve.OnEntrySpiral(distance);
  return {p.point, Azimuth(Unit(p.angle))};
}

Located OnExitSpiral(const CUnitCurve& curve, double distance) {
  const CUnitCurve::SpiralPoint p = curve.OnExitSpiral(distance);
  return {p.point, Azimuth(Unit(p.angle))};
}

SpiralClosure EntryClosure(const CUnitCurve& curve) {
  SpiralClosure closure;
  if (!HasSpiral(curve.Radius(), curve.lengthIn)) return closure;
  const CUnitCurve::SpiralPoint end = curve.OnEntrySpiral(std::fabs(curve.lengthIn));
  closure.present = true;
  closure.clothoidEnd = end.point;
  closure.gap = std::sqrt((closure.clothoidEnd - curve.GetEntryPoint()).squared_length());
  closure.angleGap = Reduced(end.angle - curve.GetEntryAngle());
  return closure;
}

SpiralClosure ExitClosure(const CUnitCurve& curve) {
  SpiralClosure closure;
  if (!HasSpiral(curve.Radius(), curve.lengthOut)) return closure;
  const CUnitCurve::SpiralPoint end = curve.OnExitSpiral(std::fabs(curve.lengthOut));
  closure.present = true;
  closure.clothoidEnd = end.point;
  closure.gap = std::sqrt((closure.clothoidEnd - curve.GetExitPoint()).squared_length());
  closure.angleGap = Reduced(end.angle - curve.GetExitAngle());
  return closure;
}

// ---------------------------------------------------------------------------
// The element chain read against the records: line k runs from record k to
// record k + 1, and record i (0 < i < n - 1) has a curve between line i - 1
// and line i or none. Stations advance exactly as the axes writer advances
// them.

bool WalkChain(const ElementList& elements, size_t records, AlignmentChain& chain) {
  if (records < 2) return false;
  chain.curves.assign(records, AlignmentChain::Curve());
  double s = 0;
  bool afterLine = false;
  for (const auto& element : elements) {
    if (!element) return false;
    if (element->GetType() == UnitType::Line) {
      const CUnitLine& line = static_cast<const CUnitLine&>(*element);
      chain.lineStart.push_back(s);
      chain.lines.push_back(&line);
      s += Length(line);
      afterLine = true;
    } else if (element->GetType() == UnitType::Curve) {
      const size_t record = chain.lines.size();
      if (!afterLine || record + 1 >= records) return false;
      const CUnitCurve& curve = static_cast<const CUnitCurve&>(*element);
      AlignmentChain::Curve& entry = chain.curves[record];
      entry.curve = &curve;
      const double arc = curve.GetArcLength();
      entry.stations.zh = s;
      entry.stations.hy = s += curve.lengthIn;
      entry.stations.yh = s += arc;
      entry.stations.hz = s += curve.lengthOut;
      entry.stations.qz = entry.stations.zh + ((arc + curve.lengthIn) + curve.lengthOut) * 0.5;
      afterLine = false;
    } else {
      return false;
    }
  }
  if (!afterLine || chain.lines.size() != records - 1) return false;
  chain.length = s;
  return true;
}

// The direction of line k. A line of length zero (two curves that touch)
// takes the direction of the curve it leaves or meets; after a successful
// BuildElements one of them exists, since two points never coincide.
Vector_2 LineDirection(const AlignmentChain& chain, size_t k) {
  const CUnitLine& line = *chain.lines[k];
  const Vector_2 v = line.target() - line.source();
  const double length = std::sqrt(v.squared_length());
  if (length > 0) return v / length;
  if (chain.curves[k].curve) return Unit(chain.curves[k].curve->GetExitSpiralEndAngle());
  if (chain.curves[k + 1].curve) return Unit(chain.curves[k + 1].curve->GetEntrySpiralStartAngle());
  return Vector_2(0, 1);
}

double LineAzimuth(const AlignmentChain& chain, size_t k) {
  const CUnitLine& line = *chain.lines[k];
  if (line.squared_length() > 0) return Azimuth(line.target() - line.source());
  return Azimuth(LineDirection(chain, k));
}

// ---------------------------------------------------------------------------
// Texts.

// ---------------------------------------------------------------------------
// Rows of the curve table.

std::string PointName(size_t index) {
  std::string name;
  FormatToBuffer(name, "JD%d", {static_cast<int>(index)});
  return name;
}

std::string ClosureWarning(int side, double gap) {
  std::string text;
  FormatToBuffer(text, "缓和曲线%d闭合差%.3fmm，超过1mm", {side, gap * 1000});
  return text;
}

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
  row.entryClosure = EntryClosure(curve);
  row.exitClosure = ExitClosure(curve);

  // The corner turns as its straights do; the curve as its radius says.
  // Straights that do not cross make no corner to compare with.
  const CGAL::Orientation corner = CGAL::orientation(in, out);
  const double turn = *row.deflection;
  if (row.point && ((corner == CGAL::LEFT_TURN && turn < 0) || (corner == CGAL::RIGHT_TURN && turn > 0)))
    row.warnings.push_back(turn > 0 ? "半径符号与交点转向相反（交点右转，曲线左转），圆心在转角外侧"
                                    : "半径符号与交点转向相反（交点左转，曲线右转），圆心在转角外侧");
  if (!row.point) row.warnings.push_back("前后直线平行，无交点");
  if (row.entryClosure.gap > kClosureTolerance)
    row.warnings.push_back(ClosureWarning(1, row.entryClosure.gap));
  if (row.exitClosure.gap > kClosureTolerance)
    row.warnings.push_back(ClosureWarning(2, row.exitClosure.gap));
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
  if (!turn.empty() && turn != "0°00′00″") row.warnings.push_back("交点未设曲线，线路在此折转" + turn);
}

// ---------------------------------------------------------------------------
// The station table.

// A curve's point at station s between its ZH and HZ.
Located OnCurve(const CUnitCurve& curve, const MainStations& stations, double s) {
  const double R = curve.Radius(), o = curve.Sense();
  if (HasSpiral(R, curve.lengthIn) && s < stations.hy) return OnEntrySpiral(curve, s - stations.zh);
  if (HasSpiral(R, curve.lengthOut) && s > stations.yh) return OnExitSpiral(curve, stations.hz - s);
  const double a = curve.angleIn + o * ((s - stations.hy) / R);
  return {curve.center() + R * Unit(a), Azimuth(Unit(curve.TravelAngle(a)))};
}

// One element with the stations where it begins and ends.
struct Piece {
  double from, to;
  const CUnitLine* line;
  const AlignmentChain::Curve* curve;
};

Located OnPiece(const Piece& piece, double s) {
  if (piece.curve) return OnCurve(*piece.curve->curve, piece.curve->stations, s);
  const CUnitLine& line = *piece.line;
  const Vector_2 v = line.target() - line.source();
  const double length = std::sqrt(v.squared_length());
  if (!(length > 0)) return {line.source(), Azimuth(v)};
  return {line.source() + ((s - piece.from) / length) * v, Azimuth(v)};
}

struct MainPoint {
  double station;
  std::string name;
  Located at;
};

}  // namespace

CurveTable BuildCurveTable(const std::vector<IntersectionPoint>& loaded, const ElementList& elements) {
  CurveTable table;
  AlignmentChain& chain = table.chain;
  if (!WalkChain(elements, loaded.size(), chain)) {
    table.error = "线元与交点数据不符，不能生成曲线要素表";
    return table;
  }
  const size_t n = loaded.size();
  table.length = chain.length;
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
  for (size_t i = 0; i + 1 < n; ++i) {
    CurveRow& row = table.rows[i];
    const CurveRow& next = table.rows[i + 1];
    if (row.point && next.point) row.distanceToNext = std::sqrt((*next.point - *row.point).squared_length());
    row.azimuthOut = LineAzimuth(chain, i);
    row.straightLength = Length(*chain.lines[i]);
    // Two curves without a straight between them: the curvature jumps
    // unless both facing sides have a spiral.
    if (row.role == RowRole::Curve && next.role == RowRole::Curve && *row.straightLength <= kCoincidence &&
        !(row.exitSpiral && next.entrySpiral)) {
      std::string text;
      FormatToBuffer(text, "与%s之间无夹直线，相接处无缓和曲线，曲率突变", {next.name});
      row.warnings.push_back(text);
    }
  }
  return table;
}

std::vector<std::string> WarningLines(const CurveTable& table) {
  std::vector<std::string> lines;
  for (const CurveRow& row : table.rows)
    for (const std::string& warning : row.warnings) lines.push_back(row.name + ": " + warning);
  return lines;
}

std::vector<StationRow> BuildStationTable(const CurveTable& table, double step) {
  std::vector<StationRow> rows;
  const AlignmentChain& chain = table.chain;
  const size_t n = table.rows.size();
  if (!table.error.empty() || chain.lines.size() + 1 != n || chain.curves.size() != n) return rows;
  for (size_t i = 0; i < n; ++i)
    if ((table.rows[i].role == RowRole::Curve) != (chain.curves[i].curve != nullptr)) return rows;

  // The main points in the order of the chain.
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
      points.push_back({st.qz, "QZ", OnCurve(*curve, st, st.qz)});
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

  // Main points that coincide are one row, at the first of them.
  std::vector<MainPoint> merged;
  for (MainPoint& point : points) {
    if (!merged.empty() && std::fabs(point.station - merged.back().station) <= kCoincidence)
      merged.back().name += "/" + point.name;
    else
      merged.push_back(std::move(point));
  }
  for (const MainPoint& point : merged) rows.push_back({point.station, point.at.point, point.at.azimuth, point.name});

  // The regular stations, except those that a main point stands for.
  if (step > 0 && std::isfinite(step)) {
    std::vector<double> taken;
    for (const MainPoint& point : merged) taken.push_back(point.station);
    std::sort(taken.begin(), taken.end());
    std::vector<Piece> pieces;
    for (size_t k = 0; k < chain.lines.size(); ++k) {
      if (k > 0 && chain.curves[k].curve)
        pieces.push_back({chain.curves[k].stations.zh, chain.curves[k].stations.hz, nullptr, &chain.curves[k]});
      pieces.push_back({chain.lineStart[k], chain.lineStart[k] + Length(*chain.lines[k]), chain.lines[k], nullptr});
    }
    size_t piece = 0;
    for (double k = 0;; ++k) {
      const double s = k * step;
      if (!(s <= chain.length)) break;
      const auto near = std::lower_bound(taken.begin(), taken.end(), s - kCoincidence);
      if (near != taken.end() && *near <= s + kCoincidence) continue;
      while (piece + 1 < pieces.size() && s >= pieces[piece].to) ++piece;
      const Located at = OnPiece(pieces[piece], s);
      rows.push_back({s, at.point, at.azimuth, std::string()});
    }
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const StationRow& a, const StationRow& b) { return a.station < b.station; });
  return rows;
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void AppendCsvRow(std::string& out, const std::vector<std::string>& fields) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += CsvField(fields[i]);
  }
  out += "\r\n";
}

void AppendCsvRow(std::string& out, const std::vector<Cell>& cells) {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    out += CsvField(CellText(cells[i]));
  }
  out += "\r\n";
}

}  // namespace

std::string CurvesCsv(const CurveTable& table) {
  std::string out(kByteOrderMark);
  AppendCsvRow(out, CurveTableHeader());
  for (const CurveRow& row : table.rows) AppendCsvRow(out, CurveTableCells(row));
  return out;
}

std::string StationsCsv(const std::vector<StationRow>& rows) {
  std::string out(kByteOrderMark);
  AppendCsvRow(out, StationTableHeader());
  for (const StationRow& row : rows) AppendCsvRow(out, StationTableCells(row));
  return out;
}

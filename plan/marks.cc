// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/marks.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "geometry/elements.h"
#include "output/format.h"
#include "tables/main_points.h"
#include "tables/station_table.h"

namespace {

// Text heights.
constexpr double kMainPointSize = 2.0;
constexpr double kJdSize = 2.5;
constexpr double kPostSize = 2.5;
constexpr double kHundredSize = 2.0;

// Ticks are drawn every 100 m where they come at least this far apart on
// paper, else every 500 m, else only the kilometre posts, and those where
// they come so far apart; their names where 100 m or 1 km are at least
// this long: closer, they would make a solid band.
constexpr double kClosestStations = 1.5;
constexpr double kShortestLabelledHundred = 3.0;
constexpr double kShortestLabelledKilometre = 4.0;

// The direction of travel of an azimuth, in survey coordinates.
Vector_2 Heading(double azimuth) { return Vector_2(std::sin(azimuth), std::cos(azimuth)); }

// Away from the corner: from the curve's centre, or against the bend of
// the straights at a corner without curve.
Vector_2 Outward(const PlanView& view, size_t i, const PlanCurve* curve) {
  const CurveRow& row = view.table.rows[i];
  if (curve) return *row.point - curve->element->center();
  const AlignmentChain& chain = view.table.chain;
  const Vector_2 in = chain.lines[i - 1]->to_vector(), out = chain.lines[i]->to_vector();
  const double a = std::sqrt(in.squared_length()), b = std::sqrt(out.squared_length());
  if (!(a > 0 && b > 0)) return Vector_2(0, 1);
  const Vector_2 inside = out / b - in / a;
  return inside.squared_length() > 1e-18 ? -inside : LeftOf(in);
}

CrossLabel AcrossAt(const PlanView& view, const StationRow& row, double side) {
  const Vector_2 heading = Heading(row.azimuth);
  CrossLabel label;
  label.station = row.station;
  label.side = side;
  label.point = view.map(row.point);
  label.along = PaperMap::Direction(heading);
  label.normal = PaperMap::Direction(side * LeftOf(heading));
  return label;
}

}  // namespace

const PlanCurve* PlanView::CurveAt(double s) const {
  const auto found =
      std::lower_bound(curves.begin(), curves.end(), s, [](const PlanCurve& curve, double station) {
        return curve.row->mainStations->hz + kCoincidence < station;
      });
  if (found == curves.end() || s < found->row->mainStations->zh - kCoincidence) return nullptr;
  return &*found;
}

namespace {

// The name of an intersection point at p, 3 mm from it in the direction u,
// anchored on the side toward p.
struct JdLabel {
  Box box;
  Point_2 at{0, 0};
  const char* anchor = "middle";
};

JdLabel JdLabelAt(const Point_2& p, const Vector_2& u, double width) {
  JdLabel label;
  const Point_2 at = p + 3.0 * u;
  label.anchor = u.x() > 0.3 ? "start" : u.x() < -0.3 ? "end" : "middle";
  const double dx = u.x() > 0.3 ? 0.5 * width : u.x() < -0.3 ? -0.5 * width : 0;
  const double baseline = u.y() > 0.3 ? at.y() + 0.8 * kJdSize : u.y() < -0.3 ? at.y() : at.y() + 0.35 * kJdSize;
  label.at = Point_2(at.x(), baseline);
  label.box = {Point_2(at.x() + dx, baseline - 0.35 * kJdSize), Vector_2(1, 0), 0.5 * width + 0.3,
               0.5 * kJdSize + 0.2};
  return label;
}

// The first of the places outside the corner, beside it and inside it
// where the name meets no other text and stays within the rectangle.
std::optional<JdLabel> PlaceJdLabel(const Point_2& p, const Vector_2& outward, double width,
                                    const COccupied& occupied, const Rect& within) {
  const Vector_2 across(-outward.y(), outward.x());
  for (const Vector_2& u : {outward, across, -across, -outward}) {
    const JdLabel label = JdLabelAt(p, u, width);
    if (Inside(label.box, within) && !occupied.MeetsText(label.box)) return label;
  }
  return std::nullopt;
}

}  // namespace

void WriteIntersectionPoints(CSvg& svg, CSvg& labels, const PlanView& view, COccupied& occupied,
                             const Rect& within) {
  svg.Group({{"id", "intersection-points"}, {"stroke", "#000"}, {"stroke-width", "0.18"}});
  size_t curve = 0;
  const std::vector<CurveRow>& rows = view.table.rows;
  for (size_t i = 1; i + 1 < rows.size(); ++i) {
    const CurveRow& row = rows[i];
    const PlanCurve* planCurve = row.role == RowRole::Curve ? &view.curves[curve++] : nullptr;
    if (!row.point) continue;
    const Point_2 p = view.map(*row.point);
    svg.Circle("jd", p, 0.8);
    const Vector_2 u = Normalized(PaperMap::Direction(Outward(view, i, planCurve)), Vector_2(0, -1));
    const std::optional<JdLabel> label =
        PlaceJdLabel(p, u, TextWidth(row.name, kJdSize), occupied, within);
    if (!label) continue;
    occupied.AddText(label->box);
    labels.Label("jd-label", label->at, kJdSize, label->anchor, row.name);
  }
  svg.EndGroup();
}

std::vector<CrossLabel> WriteMainPoints(CSvg& svg, const PlanView& view) {
  std::vector<CrossLabel> labels;
  svg.Group({{"id", "main-points"}, {"fill", "#000"}});
  for (const MainPoint& point : MergedMainPoints(view.table)) {
    if (point.name == "JD") continue;  // a corner without curve: its name is the intersection point's
    const PlanCurve* curve = view.CurveAt(point.station);
    CrossLabel label = AcrossAt(view, {point.station, point.point, point.azimuth, point.name, {}},
                                curve ? curve->element->Sense() : 1.0);
    svg.Circle("main-point", label.point, 0.5);
    label.size = kMainPointSize;
    label.leader = 2.5;
    label.leaderAlways = true;
    label.text = point.name + " " + StationText(view.table.numbering, point.station);
    label.cls = "main-point-label";
    label.leaderCls = "leader";
    labels.push_back(label);
  }
  svg.EndGroup();
  return labels;
}

namespace {

// The mark of a post or tick across the line, from `inner` behind it to
// `outer` ahead of it along the label's normal.
void WriteMark(CSvg& svg, const char* cls, const char* width, const CrossLabel& label, double inner,
               double outer) {
  svg.Line(cls, label.point - inner * label.normal, label.point + outer * label.normal, width);
}

// The mark of an equation across the line and its text, BACK=AHEAD.
CrossLabel EquationLabel(CSvg& svg, CrossLabel label, const CStationing::Equation& equation) {
  WriteMark(svg, "equation", "0.35", label, 2.5, 2.5);
  label.size = kPostSize;
  label.leader = 2.5;
  label.text = EquationText(equation);
  label.cls = "equation-label";
  label.leaderCls = "km-leader";
  return label;
}

}  // namespace

StationLabels WriteStations(CSvg& svg, const PlanView& view) {
  StationLabels labels;
  svg.Group({{"id", "stations"}, {"stroke", "#000"}});
  const double k = view.map.k;
  double step = 0;
  for (double every : {1000.0, 500.0, 100.0})
    if (every * k >= kClosestStations) step = every;
  if (step > 0) {
    double last = -1;
    const bool digits = 100 * k >= kShortestLabelledHundred;
    const bool names = 1000 * k >= kShortestLabelledKilometre;
    const CStationing& numbering = view.table.numbering;
    ForEachStation(view.table, step, [&](const StationRow& row) {
      const PlanCurve* curve = view.CurveAt(row.station);
      CrossLabel label = AcrossAt(view, row, curve ? -curve->element->Sense() : 1.0);
      if (row.equation) {
        // The numbering starts again: a 长链 may repeat the posts before.
        last = -1;
        labels.posts.push_back(EquationLabel(svg, label, *row.equation));
        return true;
      }
      const CStationing::Value station = numbering.At(row.station);
      const double n = std::nearbyint(station.value / step);
      if (!(std::fabs(station.value - step * n) <= kCoincidence) || n <= last) return true;
      last = n;
      const double m = n * (step / 100);  // in hundreds of metres
      if (std::fmod(m, 10) == 0) {
        WriteMark(svg, "km-post", "0.35", label, 1.5, 2.5);
        label.size = kPostSize;
        label.leader = 2.5;
        label.text = Format("%s%.0f", {station.prefix, m / 10});
        label.cls = "km-label";
        label.leaderCls = "km-leader";
        // Nearer its own post than the next one.
        label.farthest = 0.5 * 1000 * k;
        if (names) labels.posts.push_back(label);
      } else {
        WriteMark(svg, "tick", "0.18", label, 1.0, 1.0);
        if (digits) {
          label.size = kHundredSize;
          label.leader = 1.2;
          label.text = Format("%.0f", {std::fmod(m, 10)});
          label.cls = "tick-label";
          label.leaderCls = "tick-leader";
          labels.hundreds.push_back(label);
        }
      }
      return true;
    });
  }
  svg.EndGroup();
  return labels;
}

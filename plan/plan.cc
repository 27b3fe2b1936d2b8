// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/plan.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/elements.h"
#include "output/format.h"
#include "plan/centre_line.h"
#include "plan/element_table.h"
#include "plan/furniture.h"
#include "plan/labels.h"
#include "plan/marks.h"
#include "plan/svg_text.h"

namespace {

const char* const kFonts =
    "'Microsoft YaHei','微软雅黑',SimHei,'Noto Sans CJK SC','Source Han Sans SC',"
    "'WenQuanYi Micro Hei','WenQuanYi Zen Hei','Droid Sans Fallback','PingFang SC',sans-serif";

// Where the drawing lies: the centre line and the intersection points;
// nothing when a coordinate is not finite.
std::optional<Extent> ExtentOf(const CurveTable& table) {
  const Point_2 start = table.chain.lines.front()->source();
  Extent extent{start.x(), start.y(), start.x(), start.y()};
  for (const Point_2& p : Trace(start, CentreLine(table, 0), pi / 36)) extent.Add(p);
  for (const CurveRow& row : table.rows)
    if (row.point) extent.Add(*row.point);
  if (!std::isfinite(extent.Width()) || !std::isfinite(extent.Height())) return std::nullopt;
  return extent;
}

// The centre line's pieces as lines halfWidth either side, in steps of at
// least half a millimetre on paper: at a small scale a whole curve is one
// step, and a cell of the grid holds few of them.
void KeepCentreLine(COccupied& occupied, const std::vector<Point_2>& trace, const PaperMap& map,
                    double halfWidth) {
  constexpr double kShortestPiece = 0.5;
  Point_2 from = map(trace.front());
  for (size_t i = 1; i < trace.size(); ++i) {
    const Point_2 to = map(trace[i]);
    if (i + 1 < trace.size() && (to - from) * (to - from) < kShortestPiece * kShortestPiece) continue;
    occupied.AddSegment(from, to, halfWidth);
    from = to;
  }
}

// The straights through the intersection points and the points' marks.
void KeepTangents(COccupied& occupied, const CurveTable& table, const PaperMap& map) {
  constexpr double kMark = 0.8;
  const Point_2* last = nullptr;
  for (const CurveRow& row : table.rows) {
    if (row.point) {
      const Point_2 p = map(*row.point);
      occupied.AddText({p, Vector_2(1, 0), kMark, kMark});
      if (last) occupied.AddSegment(map(*last), p, kMark);
    }
    last = row.point ? &*row.point : nullptr;
  }
}

void WriteSheetStart(CSvg& svg, const PaperSize& sheet, const std::string& title) {
  svg.xml.Declaration();
  const std::string w = FixedText(sheet.width, 0), h = FixedText(sheet.height, 0);
  svg.Start("svg", {{"xmlns", "http://www.w3.org/2000/svg"}, {"version", "1.1"}});
  svg.Attribute("width", w + "mm").Attribute("height", h + "mm").Attribute("viewBox", "0 0 " + w + " " + h);
  svg.xml.Children();
  svg.xml.Start("title").Content();
  svg.Text(title).xml.Text(title.empty() ? "" : " ").Text("线路平面图").Close();
  svg.Rectangle({0, 0, sheet.width, sheet.height}, {{"fill", "#fff"}});
  svg.xml.Start("g").VerbatimAttribute("font-family", kFonts);
  svg.Attribute("fill", "none").Attribute("stroke-linecap", "round").xml.Children();
  svg.Rectangle(FrameOf(sheet), {{"stroke", "#000"}, {"stroke-width", "0.7"}});
}

// The drawing's group and the document, which WriteSheetStart opened.
void WriteSheetEnd(CSvg& svg) {
  svg.EndGroup();
  svg.EndGroup();
}

// The labels across the line: the kilometre posts, and the main points
// apart from them, spread along it out of each other's way (a post is not
// moved off for the main points of a curve, which at small scales crowd
// round it), then placed in order of importance, the posts before the
// main points (whose stations are in the table too), the hundred-metre
// digits last; a text with no room is left out.
void PlaceLabels(CSvg& svg, const CSvg& jdLabels, std::vector<CrossLabel>& mainPoints,
                 std::vector<CrossLabel>& posts, std::vector<CrossLabel>& hundreds, COccupied& occupied,
                 const Rect& within, double k) {
  for (auto* labels : {&mainPoints, &posts})
    for (double side : {1.0, -1.0}) {
      std::vector<CrossLabel*> run;
      for (CrossLabel& label : *labels)
        if (label.side == side) run.push_back(&label);
      Spread(run, k);
    }
  CSvg leaders, texts;
  texts.Insert(jdLabels);
  CLabelPlacer placer(occupied, within, k);
  for (auto* labels : {&posts, &mainPoints, &hundreds})
    for (CrossLabel& label : *labels)
      if (placer.Place(label, labels != &hundreds)) WriteCrossLabel(leaders, texts, label);
  svg.Group({{"id", "leaders"}, {"stroke", "#000"}, {"stroke-width", "0.13"}});
  svg.Insert(leaders);
  svg.EndGroup();
  svg.Group({{"id", "labels"}, {"fill", "#000"}});
  svg.Insert(texts);
  svg.EndGroup();
}

// The line drawn at one map: the tangents, the centre line, its marks and
// labels as SVG, and what all of these cover on paper.
struct LineDrawing {
  CSvg svg;
  COccupied covered;
};

// The centre line at one map: its steps, and its pieces for the labels to
// keep clear of.
struct LineAt {
  PlanView view;
  std::vector<Step> steps;
  std::vector<Point_2> trace;
  COccupied line;
};

LineAt LineAtMap(const CurveTable& table, const PaperMap& map) {
  LineAt at{{table, CurvesOf(table), map}, CentreLine(table, map.k), {}, {}};
  at.trace = Trace(table.chain.lines.front()->source(), at.steps, pi / 36);
  KeepCentreLine(at.line, at.trace, map, 0.25);
  return at;
}

// The line at the map of `at`, its labels within `within` and clear of the
// rectangles `keep`. What it covers takes in the marks across the line (as
// far as a kilometre post reaches on either side of it), the tangents and
// the intersection points' marks, besides the texts and leaders.
LineDrawing DrawLine(const LineAt& at, const Rect& within, const std::vector<Rect>& keep) {
  constexpr double kMarkReach = 2.5;
  const CurveTable& table = at.view.table;
  const PaperMap& map = at.view.map;
  LineDrawing drawn;
  CSvg& svg = drawn.svg;
  COccupied& occupied = drawn.covered;
  occupied = at.line;
  for (const Rect& r : keep) occupied.AddText(BoxOf(r));
  WriteTangents(svg, table, map);
  const Point_2 start = table.chain.lines.front()->source();
  WriteCentreLine(svg, start, at.steps, map);
  CSvg jdLabels;
  WriteIntersectionPoints(svg, jdLabels, at.view, occupied, within);
  std::vector<CrossLabel> mainPoints = WriteMainPoints(svg, at.view);
  StationLabels stations = WriteStations(svg, at.view);
  PlaceLabels(svg, jdLabels, mainPoints, stations.posts, stations.hundreds, occupied, within, map.k);
  KeepCentreLine(occupied, at.trace, map, kMarkReach);
  KeepTangents(occupied, table, map);
  return drawn;
}

// Whether the drawing, moved by `by`, meets none of the rectangles grown
// by `gap` on every side.
bool ClearOf(const COccupied& covered, const std::vector<Rect>& rects, const Vector_2& by, double gap) {
  for (const Rect& r : rects) {
    const Rect moved{r.left - gap - by.x(), r.top - gap - by.y(), r.right + gap - by.x(),
                     r.bottom + gap - by.y()};
    if (covered.MeetsAny(BoxOf(moved))) return false;
  }
  return true;
}

// The line and the furniture as the sheet shows them.
struct Layout {
  LineDrawing line;
  Point_2 tableAt{0, 0};
  std::int64_t denominator = 0;
};

// The moves that keep the drawing's bounds within the frame, `gap` from
// its edges, on a grid of `step` millimetres through no move at all, the
// moves to the frame's edges too, the shortest first.
std::vector<Vector_2> Moves(const Rect& bounds, const Rect& frame, double gap, double step) {
  const auto offsets = [&](double low, double high) {
    std::vector<double> found;
    if (low > high) return found;
    for (double v = std::ceil(low / step) * step; v <= high; v += step) found.push_back(v);
    found.push_back(low);
    found.push_back(high);
    return found;
  };
  std::vector<Vector_2> moves;
  for (double x : offsets(frame.left + gap - bounds.left, frame.right - gap - bounds.right))
    for (double y : offsets(frame.top + gap - bounds.top, frame.bottom - gap - bounds.bottom))
      moves.emplace_back(x, y);
  std::stable_sort(moves.begin(), moves.end(), [](const Vector_2& a, const Vector_2& b) {
    return a.squared_length() < b.squared_length();
  });
  return moves;
}

// The line at 1:denominator where it and its labels meet none of the
// furniture: centred with the table in the corner the line leaves most
// free, when that is clear, or else moved the least, the table in any of
// its corners, a gap from the furniture and the frame's edge. Nothing when
// no place at this scale is clear.
std::optional<Layout> ClearLayout(const CurveTable& table, const Extent& extent, std::int64_t denominator,
                                  const TableLayout& tableLayout, const PaperSize& sheet) {
  constexpr double kGap = 1.5, kStep = 2;
  const Rect frame = FrameOf(sheet);
  const LineAt centred = LineAtMap(table, PaperMap::Centred(extent, sheet, denominator));
  const Point_2 tableAt = TablePlace(frame, tableLayout, centred.line);
  LineDrawing drawn = DrawLine(centred, frame, {});
  if (ClearOf(drawn.covered, FurnitureRects(frame, tableLayout, tableAt, denominator), {0, 0}, 0))
    return Layout{std::move(drawn), tableAt, denominator};
  // The labels placed with no bounds are those that the frame leaves in
  // place wherever the drawing lies wholly within it.
  constexpr double kFar = 1e6;
  const LineDrawing free = DrawLine(centred, {-kFar, -kFar, kFar, kFar}, {});
  std::vector<Point_2> corners{tableAt};
  for (const Point_2& corner : TableCorners(frame, tableLayout))
    if (corner != tableAt) corners.push_back(corner);
  for (const Vector_2& move : Moves(free.covered.Bounds(), frame, kGap, kStep))
    for (const Point_2& corner : corners) {
      const std::vector<Rect> furniture = FurnitureRects(frame, tableLayout, corner, denominator);
      if (!ClearOf(free.covered, furniture, move, kGap)) continue;
      PaperMap map = centred.view.map;
      map.paper = map.paper + move;
      LineDrawing moved = DrawLine(LineAtMap(table, map), frame, {});
      if (ClearOf(moved.covered, furniture, {0, 0}, 0)) return Layout{std::move(moved), corner, denominator};
    }
  return std::nullopt;
}

// The line centred at 1:denominator, its labels clear of the furniture and
// left out where there is no room, and the table in the corner it leaves
// most free: where no scale has a clear place.
Layout CentredLayout(const CurveTable& table, const Extent& extent, std::int64_t denominator,
                     const TableLayout& tableLayout, const PaperSize& sheet) {
  const Rect frame = FrameOf(sheet);
  const LineAt centred = LineAtMap(table, PaperMap::Centred(extent, sheet, denominator));
  const Point_2 tableAt = TablePlace(frame, tableLayout, centred.line);
  return {DrawLine(centred, frame, FurnitureRects(frame, tableLayout, tableAt, denominator)), tableAt,
          denominator};
}

// The first scale, from the one chosen on through the series when the
// choice was left to the drawing, at which the line has a clear place.
Layout LayOut(const CurveTable& table, const Extent& extent, const ScaleChoice& scale, bool chosen,
              const TableLayout& tableLayout, const PaperSize& sheet) {
  std::vector<std::int64_t> scales{scale.denominator};
  if (chosen)
    for (std::int64_t n : ScaleSeries())
      if (n > scale.denominator) scales.push_back(n);
  for (std::int64_t n : scales)
    if (std::optional<Layout> layout = ClearLayout(table, extent, n, tableLayout, sheet))
      return std::move(*layout);
  return CentredLayout(table, extent, scale.denominator, tableLayout, sheet);
}

void WriteFurniture(CSvg& svg, const TableLayout& tableLayout, const Layout& layout, const PaperSize& sheet,
                    const PlanOptions& options, const CurveTable& table) {
  const Rect frame = FrameOf(sheet);
  const std::int64_t denominator = layout.denominator;
  const Point_2& tableAt = layout.tableAt;
  if (!tableLayout.Empty()) WriteCurveTable(svg, tableLayout, tableAt);
  WriteNorthArrow(svg, NorthArrowAt(frame));
  WriteScaleBar(svg, ScaleBarAt(frame), denominator);
  WriteTitleBlock(svg, TitleBlockOf(frame), options.title, denominator, sheet, table.numbering,
                  table.chain.length);
}

PlanResult Failure(int message, std::vector<std::string> args = {}) {
  PlanResult result;
  result.error = Error{message, 0, 0, {}, std::move(args)};
  return result;
}

}  // namespace

PlanResult PlanSvg(const PlanOptions& options, const CurveTable& table) {
  const PaperSize& sheet = kA3;
  if (!RowsFitChain(table)) return Failure(Message::PlanMismatch);
  const std::optional<Extent> extent = ExtentOf(table);
  if (!extent) return Failure(Message::PlanNotFinite);
  const ScaleChoice scale = ChooseScale(options.scale, *extent, sheet);
  if (scale.error) {
    PlanResult result;
    result.error = scale.error;
    return result;
  }
  const Rect frame = FrameOf(sheet);
  const TableLayout tableLayout = CurveTableLayout(table, frame.Width() - 40, 0.45 * frame.Height());
  const Layout layout = LayOut(table, *extent, scale, options.scale == 0, tableLayout, sheet);

  CSvg svg;
  WriteSheetStart(svg, sheet, options.title);
  svg.Insert(layout.line.svg);
  WriteFurniture(svg, tableLayout, layout, sheet, options, table);
  WriteSheetEnd(svg);
  if (!svg.finite) return Failure(Message::PlanNotFinite);
  PlanResult result;
  result.svg = svg.xml.Take();
  return result;
}

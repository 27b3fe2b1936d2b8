// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/plan.h"

#include <cmath>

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

// The centre line's pieces as lines for the labels to keep clear of, in
// steps of at least half a millimetre on paper: at a small scale a whole
// curve is one step, and a cell of the grid holds few of them.
void KeepCentreLine(Occupied& occupied, const std::vector<Point_2>& trace, const PaperMap& map) {
  constexpr double kShortestPiece = 0.5;
  Point_2 from = map(trace.front());
  for (size_t i = 1; i < trace.size(); ++i) {
    const Point_2 to = map(trace[i]);
    if (i + 1 < trace.size() && (to - from) * (to - from) < kShortestPiece * kShortestPiece) continue;
    occupied.AddSegment(from, to, 0.25);
    from = to;
  }
}

void WriteSheetStart(Svg& svg, const PaperSize& sheet, const std::string& title) {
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
void WriteSheetEnd(Svg& svg) {
  svg.EndGroup();
  svg.EndGroup();
}

// The labels across the line: main points and kilometre posts spread
// along it out of each other's way, then placed in order of importance,
// the posts before the main points (whose stations are in the table too),
// the hundred-metre digits last; a text with no room is left out.
void PlaceLabels(Svg& svg, const Svg& jdLabels, std::vector<CrossLabel>& mainPoints,
                 std::vector<CrossLabel>& posts, std::vector<CrossLabel>& hundreds, Occupied& occupied,
                 const Rect& within, double k) {
  for (double side : {1.0, -1.0}) {
    std::vector<CrossLabel*> run;
    for (auto* labels : {&mainPoints, &posts})
      for (CrossLabel& label : *labels)
        if (label.side == side) run.push_back(&label);
    Spread(run, k);
  }
  Svg leaders, texts;
  texts.Insert(jdLabels);
  LabelPlacer placer(occupied, within, k);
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

// The curve element table and where it goes, chosen from the centre line
// alone; the labels keep clear of it and of the rest of the furniture.
struct Furniture {
  TableLayout table;
  Point_2 tableAt{0, 0};
};

Furniture LayOutFurniture(const Rect& frame, const CurveTable& table, std::int64_t denominator,
                          Occupied& occupied) {
  Furniture furniture;
  furniture.table = CurveTableLayout(table, frame.Width() - 40, 0.45 * frame.Height());
  if (!furniture.table.Empty()) {
    furniture.tableAt = TablePlace(frame, furniture.table, occupied);
    const Point_2& at = furniture.tableAt;
    occupied.AddText(BoxOf({at.x(), at.y(), at.x() + furniture.table.width, at.y() + furniture.table.height}));
  }
  occupied.AddText(BoxOf(TitleBlockOf(frame)));
  occupied.AddText(BoxOf(NorthArrowBounds(NorthArrowAt(frame))));
  occupied.AddText(BoxOf(ScaleBarBounds(ScaleBarAt(frame), denominator)));
  return furniture;
}

void WriteFurniture(Svg& svg, const Furniture& furniture, const Rect& frame, const PlanOptions& options,
                    const CurveTable& table, std::int64_t denominator) {
  if (!furniture.table.Empty()) WriteCurveTable(svg, furniture.table, furniture.tableAt);
  WriteNorthArrow(svg, NorthArrowAt(frame));
  WriteScaleBar(svg, ScaleBarAt(frame), denominator);
  WriteTitleBlock(svg, TitleBlockOf(frame), options.title, denominator, kA3, table.chain.length);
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
  const PlanView view{table, CurvesOf(table), PaperMap::Centred(*extent, sheet, scale.denominator)};
  const Rect frame = FrameOf(sheet);

  Svg svg;
  WriteSheetStart(svg, sheet, options.title);
  WriteTangents(svg, table, view.map);
  const Point_2 start = table.chain.lines.front()->source();
  const std::vector<Step> steps = CentreLine(table, view.map.k);
  WriteCentreLine(svg, start, steps, view.map);
  Occupied occupied;
  KeepCentreLine(occupied, Trace(start, steps, pi / 36), view.map);

  const Furniture furniture = LayOutFurniture(frame, table, scale.denominator, occupied);

  Svg jdLabels;
  WriteIntersectionPoints(svg, jdLabels, view, occupied, frame);
  std::vector<CrossLabel> mainPoints = WriteMainPoints(svg, view);
  StationLabels stations = WriteStations(svg, view);
  PlaceLabels(svg, jdLabels, mainPoints, stations.posts, stations.hundreds, occupied, frame, view.map.k);
  WriteFurniture(svg, furniture, frame, options, table, scale.denominator);
  WriteSheetEnd(svg);
  if (!svg.finite) return Failure(Message::PlanNotFinite);
  PlanResult result;
  result.svg = svg.xml.Take();
  return result;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/furniture.h"

#include <climits>

#include "output/format.h"

namespace {

// Places and draws the north arrow, scale bar and title block, and chooses a corner for the curve
// table. Positions derive from the frame, with the scale bar set above the title block. The bounds
// functions repeat the dimensions used by the writing functions, and FurnitureRects gathers them
// into the areas covered, so a change to a drawn shape must be made in its bounds too.
constexpr double kTitleWidth = 130, kTitleHeight = 28;

// Used both to measure the figures in ScaleDivision and to draw them, so that the spacing chosen
// suits the text.
constexpr double kScaleDigitSize = 2.2;

// The decimals a division's figures are written with.
int DivisionDecimals(double division) { return division < 0.1 ? 2 : division < 1 ? 1 : 0; }

// The length in metres of a division of the scale bar: the first of 1, 2
// and 5 times a power of ten from 1 cm that is at least 10 mm on paper and
// longer than its largest figure is wide.
double ScaleDivision(double k) {
  // The loop ends only for a positive k. With k = 0.5, 10 m gives 5 mm and is passed over, while
  // 20 m gives 10 mm and is taken, so the bar reads 0 to 80.
  for (double decade = 0.01;; decade *= 10)
    for (double f : {1.0, 2.0, 5.0}) {
      const double division = f * decade;
      // The figure at the bar's end, four divisions along, is the largest.
      const double widest = TextWidth(FixedText(4 * division, DivisionDecimals(division)), kScaleDigitSize);
      if (division * k >= 10 && division * k >= widest + 1) return division;
    }
}

constexpr double kScaleCaptionSize = 2.5;

}  // namespace

// Matches the shape in WriteNorthArrow: 3 to either side, with its foot 20 below the top point.
Rect NorthArrowBounds(const Point_2& top) { return {top.x() - 3, top.y() + 0.5, top.x() + 3, top.y() + 20}; }

Rect ScaleBarBounds(const Point_2& right, std::int64_t denominator) {
  const double k = PaperPerMetre(denominator);
  const double left = right.x() - 4 * ScaleDivision(k) * k;
  const double caption = TextWidth("比例尺 " + ScaleText(denominator), kScaleCaptionSize);
  // Covers the caption ending 3 left of the bar and the unit starting 1.5 right of it. The figures
  // stand 2.5 above the bar's foot and are 2.2 high, which the 4.8 takes in.
  return {left - 3 - caption, right.y() - 4.8, right.x() + 1.5 + TextWidth("m", kScaleCaptionSize) + 0.5,
          right.y() + 0.6};
}

Rect TitleBlockOf(const Rect& frame) {
  return {frame.right - kTitleWidth, frame.bottom - kTitleHeight, frame.right, frame.bottom};
}

Point_2 NorthArrowAt(const Rect& frame) { return Point_2(frame.right - 12, frame.top + 3); }

Point_2 ScaleBarAt(const Rect& frame) { return Point_2(frame.right - 8, TitleBlockOf(frame).top - 3); }

void WriteNorthArrow(CSvg& svg, const Point_2& top) {
  svg.Group({{"id", "north-arrow"}, {"stroke", "#000"}, {"stroke-width", "0.25"}});
  // Half of the arrow head: from the tip at 6 to a foot at 20 and back to the notch at 16. The two
  // halves share the centre line, the right one black and the left one white.
  const auto half = [&](double side) {
    return "M " + svg.Pair(top + Vector_2(0, 6)) + " L " + svg.Pair(top + Vector_2(side, 20)) + " L " +
           svg.Pair(top + Vector_2(0, 16)) + " Z";
  };
  svg.Path({{"fill", "#000"}}, half(3));
  svg.Path({{"fill", "#fff"}}, half(-3));
  svg.Group({{"stroke", "none"}, {"fill", "#000"}});
  svg.Label("", top + Vector_2(0, 4), 4, "middle", "北");
  svg.EndGroup();
  svg.EndGroup();
}

void WriteScaleBar(CSvg& svg, const Point_2& right, std::int64_t denominator) {
  const double k = PaperPerMetre(denominator);
  const double division = ScaleDivision(k);
  const int decimals = DivisionDecimals(division);
  const double length = division * k;
  const Point_2 left = right - Vector_2(4 * length, 0);
  svg.Group({{"id", "scale-bar"}, {"stroke", "#000"}, {"stroke-width", "0.18"}});
  for (int i = 0; i < 4; ++i) {
    const Rect r{left.x() + i * length, left.y() - 1.5, left.x() + (i + 1) * length, left.y()};
    svg.Rectangle(r, {{"fill", i % 2 == 0 ? "#000" : "#fff"}});
  }
  svg.Group({{"stroke", "none"}, {"fill", "#000"}});
  // Five figures for four divisions, each centred on a division's edge.
  for (int i = 0; i <= 4; ++i)
    svg.Label("", Point_2(left.x() + i * length, left.y() - 2.5), kScaleDigitSize, "middle",
              FixedText(division * i, decimals));
  svg.Label("", Point_2(right.x() + 1.5, left.y()), kScaleCaptionSize, "start", "m");
  svg.Label("", Point_2(left.x() - 3, left.y()), kScaleCaptionSize, "end", "比例尺 " + ScaleText(denominator));
  svg.EndGroup();
  svg.EndGroup();
}

void WriteTitleBlock(CSvg& svg, const Rect& r, const std::string& title, std::int64_t denominator,
                     const PaperSize& sheet, const CStationing& numbering, double length) {
  svg.Group({{"id", "title-block"}, {"stroke", "#000"}, {"stroke-width", "0.18"}});
  svg.Rectangle(r, {{"fill", "#fff"}, {"stroke-width", "0.5"}});
  // The head of 10 and three rows of 6 make up the block's height of 28, so a further row needs a
  // larger kTitleHeight.
  const double head = r.top + 10, label = r.left + 14, middle = r.left + 75, label2 = middle + 14;
  for (double y : {head, head + 6, head + 12}) svg.Line("", Point_2(r.left, y), Point_2(r.right, y));
  svg.Line("", Point_2(label, head), Point_2(label, r.bottom));
  // Only the second row is split, for scale and sheet size; the file name and stations use the
  // full width.
  svg.Line("", Point_2(middle, head + 6), Point_2(middle, head + 12));
  svg.Line("", Point_2(label2, head + 6), Point_2(label2, head + 12));
  svg.Group({{"stroke", "none"}, {"fill", "#000"}});
  svg.Label("", Point_2(0.5 * (r.left + r.right), head - 3), 5, "middle", "线路平面图");
  const double size = 3;
  // The baseline of row i, counted from 0: the row's middle, lowered by 0.35 of the text size.
  const auto row = [&](int i) { return head + 6 * i + 3 + 0.35 * size; };
  svg.Label("", Point_2(0.5 * (r.left + label), row(0)), size, "middle", "文件");
  // The title is fitted to 130 - 14 - 4 = 112, leaving 2 free on either side.
  svg.Label("title", Point_2(label + 2, row(0)), size, "start", FittedTail(title, size, r.right - label - 4));
  svg.Label("", Point_2(0.5 * (r.left + label), row(1)), size, "middle", "比例");
  svg.Label("scale", Point_2(label + 2, row(1)), size, "start", ScaleText(denominator));
  svg.Label("", Point_2(0.5 * (middle + label2), row(1)), size, "middle", "图幅");
  svg.Label("", Point_2(label2 + 2, row(1)), size, "start", std::string(sheet.name) + " 横式");
  svg.Label("", Point_2(0.5 * (r.left + label), row(2)), size, "middle", "里程");
  svg.Label("", Point_2(label + 2, row(2)), size, "start", StationText(numbering, 0) + " ～ " + StationText(numbering, length));
  svg.EndGroup();
  svg.EndGroup();
}

std::vector<Point_2> TableCorners(const Rect& frame, const TableLayout& table) {
  const double gap = 3;
  // The order is a preference, as TablePlace keeps the earlier corner on a tie. The 28 on the
  // right clears the north arrow, whose left edge is 15 from the frame.
  return {Point_2(frame.left + gap, frame.top + gap),
          Point_2(frame.left + gap, frame.bottom - gap - table.height),
          Point_2(frame.right - 28 - table.width, frame.top + gap)};
}

Point_2 TablePlace(const Rect& frame, const TableLayout& table, const COccupied& drawing) {
  const std::vector<Point_2> corners = TableCorners(frame, table);
  Point_2 best = corners[0];
  size_t least = SIZE_MAX;
  for (const Point_2& corner : corners) {
    // The table is tried with a margin of 2 all round, so that drawing close beside it counts as
    // well.
    const Rect r{corner.x() - 2, corner.y() - 2, corner.x() + table.width + 2, corner.y() + table.height + 2};
    // Points counts the centres of text and line boxes. Long segments are stored in short pieces,
    // so a longer stretch under the table weighs more.
    const size_t count = drawing.Points(r);
    // The strict comparison keeps the first of equal corners, and the first corner replaces the
    // starting SIZE_MAX.
    if (count < least) {
      least = count;
      best = corner;
    }
  }
  return best;
}

std::vector<Rect> FurnitureRects(const Rect& frame, const TableLayout& table, const Point_2& tableAt,
                                 std::int64_t denominator) {
  std::vector<Rect> rects;
  // An empty table reserves no area; the other three are added regardless.
  if (!table.Empty())
    rects.push_back({tableAt.x(), tableAt.y(), tableAt.x() + table.width, tableAt.y() + table.height});
  rects.push_back(TitleBlockOf(frame));
  rects.push_back(NorthArrowBounds(NorthArrowAt(frame)));
  rects.push_back(ScaleBarBounds(ScaleBarAt(frame), denominator));
  return rects;
}

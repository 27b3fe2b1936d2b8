#include "plan/element_table.h"

#include <algorithm>
#include <cmath>

#include "output/format.h"

namespace {

constexpr double kTableSize = 2.5;
constexpr double kRowHeight = 4.5, kCaptionHeight = 6;

std::string Metres(const std::optional<double>& value) { return value ? FixedText(*value, 3) : std::string(); }

// One figure when both sides are the same, else both.
std::string Pair(const std::optional<double>& a, const std::optional<double>& b) {
  if (!a || !b) return a ? Metres(a) : Metres(b);
  const std::string first = Metres(a), second = Metres(b);
  return first == second ? first : first + "/" + second;
}

std::string Deflection(const CurveRow& row) {
  if (!row.deflection) return std::string();
  std::string text = AngleText(std::fabs(*row.deflection));
  if (*row.deflection > 0) text += " 左";
  if (*row.deflection < 0) text += " 右";
  return text;
}

std::vector<std::string> Cells(const CurveRow& row) {
  return {row.name,
          Deflection(row),
          Metres(row.radius),
          Pair(row.lengthIn, row.lengthOut),
          Pair(row.tangentIn, row.tangentOut),
          Metres(row.curveLength),
          Metres(row.external)};
}

}  // namespace

TableLayout CurveTableLayout(const CurveTable& table, double maxHeight) {
  TableLayout layout;
  layout.rows.push_back({"交点号", "转角", "半径R", "缓和曲线长Ls", "切线长T", "曲线长L", "外矢距E"});
  std::vector<const CurveRow*> points;
  for (const CurveRow& row : table.rows)
    if (row.role == RowRole::Curve || row.role == RowRole::Corner) points.push_back(&row);
  // Rows below the header; when not all fit, the last is the note.
  const double room = std::floor((maxHeight - kCaptionHeight) / kRowHeight) - 1;
  const size_t fit = room > 1 ? static_cast<size_t>(room) : 1;
  size_t shown = points.size();
  if (shown > fit) shown = fit - 1;
  for (size_t i = 0; i < shown; ++i) layout.rows.push_back(Cells(*points[i]));
  if (shown < points.size())
    FormatToBuffer(layout.note, "……另有%d个交点未列出", {static_cast<int>(points.size() - shown)});
  layout.widths.assign(layout.rows[0].size(), 0);
  for (const auto& cells : layout.rows)
    for (size_t c = 0; c < cells.size(); ++c)
      layout.widths[c] = std::max(layout.widths[c], TextWidth(cells[c], kTableSize) + 3);
  for (double w : layout.widths) layout.width += w;
  const double rows = static_cast<double>(layout.rows.size() + (layout.note.empty() ? 0 : 1));
  layout.height = kCaptionHeight + rows * kRowHeight;
  return layout;
}

void WriteCurveTable(Svg& svg, const TableLayout& layout, const Point_2& at) {
  svg.Group({{"id", "curve-table"}, {"stroke", "#000"}, {"stroke-width", "0.18"}});
  const Rect body{at.x(), at.y() + kCaptionHeight, at.x() + layout.width, at.y() + layout.height};
  svg.Rectangle({at.x(), at.y(), body.right, body.bottom}, {{"fill", "#fff"}, {"stroke", "none"}});
  svg.Rectangle(body, {{"fill", "none"}, {"stroke-width", "0.35"}});
  const size_t lines = layout.rows.size() + (layout.note.empty() ? 0 : 1);
  for (size_t r = 1; r < lines; ++r) {
    const double y = body.top + r * kRowHeight;
    svg.Line("", Point_2(body.left, y), Point_2(body.right, y));
  }
  double x = body.left;
  for (size_t c = 0; c + 1 < layout.widths.size(); ++c) {
    x += layout.widths[c];
    svg.Line("", Point_2(x, body.top), Point_2(x, body.top + layout.rows.size() * kRowHeight));
  }
  svg.Group({{"stroke", "none"}, {"fill", "#000"}});
  svg.Label("", Point_2(0.5 * (body.left + body.right), at.y() + kCaptionHeight - 1.5), 3.5, "middle",
            "曲线要素表（单位：m）");
  for (size_t r = 0; r < layout.rows.size(); ++r) {
    double left = body.left;
    const double y = body.top + r * kRowHeight + 0.5 * kRowHeight + 0.35 * kTableSize;
    for (size_t c = 0; c < layout.widths.size(); ++c) {
      svg.Label("", Point_2(left + 0.5 * layout.widths[c], y), kTableSize, "middle", layout.rows[r][c]);
      left += layout.widths[c];
    }
  }
  if (!layout.note.empty())
    svg.Label("",
              Point_2(body.left + 1,
                      body.top + layout.rows.size() * kRowHeight + 0.5 * kRowHeight + 0.35 * kTableSize),
              kTableSize, "start", layout.note);
  svg.EndGroup();
  svg.EndGroup();
}

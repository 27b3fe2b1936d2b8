// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/element_table.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "output/format.h"
#include "plan/sheet.h"
#include "tables/cells.h"

namespace {

// Lays out and draws the curve element table in two stages. CurveTableLayout turns the chosen rows
// into text cells, then searches row sizes and block counts until Measure reports a width that
// fits, cutting the rows and adding a note if nothing does. WriteCurveTable draws from the
// finished TableLayout alone, so the table's size is known before anything is written. Both stages
// share the caption height and block gap below, and measuring and drawing must keep counting lines
// the same way.
constexpr double kCaptionHeight = 6, kCaptionSize = 3.5;
constexpr char kCaption[] = "曲线要素表（单位：m）";
// A gap between blocks.
constexpr double kBlockGap = 2;

// Row heights with their text heights, largest first.
struct RowSize {
  double height, text;
};
// CurveTableLayout takes the first size that fits and treats the last entry as the smallest, so
// the descending order must be kept.
constexpr RowSize kRowSizes[] = {{4.5, 2.5}, {3.5, 2.0}, {2.8, 1.6}};

std::string Metres(const std::optional<double>& value) { return value ? FixedText(*value, 3) : std::string(); }

// One figure when both sides are the same, else both.
std::string Pair(const std::optional<double>& a, const std::optional<double>& b) {
  // With one side missing the other stands alone; with both missing the cell is empty.
  if (!a || !b) return a ? Metres(a) : Metres(b);
  // The written figures are compared, not the numbers: 150.0001 and 150.0004 both read 150.000 and
  // give one figure.
  const std::string first = Metres(a), second = Metres(b);
  return first == second ? first : first + "/" + second;
}

// The sign goes only into the turn word and the angle is written from the magnitude, as in
// 14°18′00″ 右.
std::string Deflection(const CurveRow& row) {
  if (!row.deflection) return std::string();
  std::string text = AngleText(std::fabs(*row.deflection));
  const std::string turn = TurnText(*row.deflection);
  if (!turn.empty()) text += " " + turn;
  return text;
}

std::vector<std::string> Cells(const CurveRow& row) {
  // The order must match the header in CurveTableLayout, and there must be a cell for each header
  // entry, since WriteBlock indexes the cells by column.
  return {row.name,
          Deflection(row),
          Metres(row.radius),
          Pair(row.lengthIn, row.lengthOut),
          Pair(row.tangentIn, row.tangentOut),
          Metres(row.curveLength),
          Metres(row.external)};
}

// Sets the sizes, column widths and extent of the layout for its rows.
void Measure(TableLayout& layout, const RowSize& size, size_t blocks, size_t perBlock) {
  layout.rowHeight = size.height;
  layout.textSize = size.text;
  layout.blocks = blocks;
  layout.perBlock = perBlock;
  // Widths start again from zero because the layout may be measured several times at different
  // sizes.
  layout.widths.assign(layout.header.size(), 0);
  const auto widen = [&](const std::vector<std::string>& cells) {
    // The extra 3 is padding; centred text gets at least 1.5 on either side.
    for (size_t c = 0; c < cells.size(); ++c)
      layout.widths[c] = std::max(layout.widths[c], TextWidth(cells[c], size.text) + 3);
  };
  widen(layout.header);
  for (const auto& cells : layout.rows) widen(cells);
  double block = 0;
  for (double w : layout.widths) block += w;
  // There is one gap fewer than blocks. blocks must be at least 1, or the unsigned subtraction
  // would wrap.
  layout.width = static_cast<double>(blocks) * block + static_cast<double>(blocks - 1) * kBlockGap;
  // The caption can be wider than a narrow block, so the width may exceed that of the columns.
  layout.width = std::max(layout.width, TextWidth(kCaption, kCaptionSize));
  // Lines are the header, perBlock rows and the note if there is one. Ten rows of 4.5 without a
  // note give 6 + 11 * 4.5 = 55.5.
  const double lines = static_cast<double>(1 + perBlock + (layout.note.empty() ? 0 : 1));
  layout.height = kCaptionHeight + lines * size.height;
}

// The width of a block whose cells are no wider than the header's.
double HeaderWidth(const TableLayout& layout, const RowSize& size) {
  double width = 0;
  for (const std::string& cell : layout.header) width += TextWidth(cell, size.text) + 3;
  return width;
}

// Rows of one block at this size below the header within maxHeight.
size_t RowsThatFit(const RowSize& size, double maxHeight) {
  // One line goes to the header: a height of 60 at rows of 4.5 leaves 54 / 4.5 - 1 = 11 rows. The
  // result stays a double until checked, so a negative one becomes 0 instead of wrapping.
  const double room = std::floor((maxHeight - kCaptionHeight) / size.height) - 1;
  return room >= 1 ? static_cast<size_t>(room) : 0;
}

}  // namespace

TableLayout CurveTableLayout(const CurveTable& table, double maxWidth, double maxHeight) {
  TableLayout layout;
  layout.header = {"交点号", "转角", "半径R", "缓和曲线长Ls", "切线长T", "曲线长L", "外矢距E"};
  std::vector<const CurveRow*> points;
  for (const CurveRow& row : table.rows)
    if (row.role == RowRole::Curve || row.role == RowRole::Corner) points.push_back(&row);
  for (const CurveRow* row : points) layout.rows.push_back(Cells(*row));
  const size_t n = points.size();
  // With no points the rows and the note stay empty, which is what Empty() tests.
  if (n == 0) return layout;
  // One block, then more blocks, each at the largest size that holds all.
  for (size_t most : {size_t{1}, n})
    for (const RowSize& size : kRowSizes) {
      const size_t fit = RowsThatFit(size, maxHeight);
      if (fit == 0) continue;
      // Rounded up: 40 points at 19 to a block need (40 + 18) / 19 = 3 blocks.
      const size_t blocks = (n + fit - 1) / fit;
      // Blocks no narrower than their header that cannot fit are not measured.
      const double narrowest = static_cast<double>(blocks) * (HeaderWidth(layout, size) + kBlockGap);
      if (blocks > most || narrowest > maxWidth + kBlockGap) continue;
      // Rows are spread evenly instead of filling the first blocks: 40 points in 3 blocks give 14,
      // 14 and 12.
      Measure(layout, size, blocks, (n + blocks - 1) / blocks);
      if (layout.width <= maxWidth) return layout;
    }
  // Too many: the smallest rows, as many blocks as fit, and the note in
  // the last row of the first block.
  const RowSize& smallest = kRowSizes[std::size(kRowSizes) - 1];
  // One row is given up to the note, and at least one row is kept even when RowsThatFit gives 0.
  const size_t fit = std::max<size_t>(RowsThatFit(smallest, maxHeight), 2) - 1;
  layout.note = "……";
  // Measured as a single block first, to learn how wide one is.
  Measure(layout, smallest, 1, fit);
  const double block = layout.width + kBlockGap;
  // The last block needs no gap, so one is added to the room: blocks of 100 in 306 give 308 / 102,
  // that is 3, taking 304.
  const size_t blocks = std::max<size_t>(1, static_cast<size_t>((maxWidth + kBlockGap) / block));
  const size_t shown = std::min(n, blocks * fit);
  layout.rows.resize(shown);
  FormatToBuffer(layout.note, "……另有%d个交点未列出", {static_cast<int>(n - shown)});
  // Measured again for the real block count; the rows cut off no longer widen the columns.
  Measure(layout, smallest, blocks, fit);
  return layout;
}

namespace {

void WriteBlock(CSvg& svg, const TableLayout& layout, const Rect& body, size_t first) {
  // The inner min keeps the subtraction from wrapping when first lies past the rows: 5 rows and a
  // first of 6 give 0.
  const size_t count = std::min(layout.perBlock, layout.rows.size() - std::min(first, layout.rows.size()));
  const double h = layout.rowHeight, size = layout.textSize;
  svg.Rectangle(body, {{"fill", "none"}, {"stroke-width", "0.35"}});
  const size_t lines = 1 + layout.perBlock + (layout.note.empty() ? 0 : 1);
  // Rules are drawn for all perBlock rows, so a partly filled last block keeps the same grid.
  for (size_t r = 1; r < lines; ++r)
    svg.Line("", Point_2(body.left, body.top + r * h), Point_2(body.right, body.top + r * h));
  double x = body.left;
  for (size_t c = 0; c + 1 < layout.widths.size(); ++c) {
    x += layout.widths[c];
    // Column rules stop above the note's line, which stays undivided.
    svg.Line("", Point_2(x, body.top), Point_2(x, body.top + (1 + layout.perBlock) * h));
  }
  svg.Group({{"stroke", "none"}, {"fill", "#000"}});
  for (size_t r = 0; r <= count; ++r) {
    const std::vector<std::string>& cells = r == 0 ? layout.header : layout.rows[first + r - 1];
    double left = body.left;
    // The baseline lies 0.35 of the text size below the row's middle, which centres the text by
    // eye.
    const double y = body.top + r * h + 0.5 * h + 0.35 * size;
    for (size_t c = 0; c < layout.widths.size(); ++c) {
      svg.Label("", Point_2(left + 0.5 * layout.widths[c], y), size, "middle", cells[c]);
      left += layout.widths[c];
    }
  }
  svg.EndGroup();
}

}  // namespace

void WriteCurveTable(CSvg& svg, const TableLayout& layout, const Point_2& at) {
  svg.Group({{"id", "curve-table"}, {"stroke", "#000"}, {"stroke-width", "0.18"}});
  const double bottom = at.y() + layout.height;
  // The white ground hides whatever was drawn earlier under the table.
  svg.Rectangle({at.x(), at.y(), at.x() + layout.width, bottom}, {{"fill", "#fff"}, {"stroke", "none"}});
  svg.Group({{"stroke", "none"}, {"fill", "#000"}});
  svg.Label("", Point_2(at.x() + 0.5 * layout.width, at.y() + kCaptionHeight - 1.5), kCaptionSize, "middle",
            kCaption);
  svg.EndGroup();
  // Summed anew because layout.width includes the gaps and may be the caption's width.
  double block = 0;
  for (double w : layout.widths) block += w;
  for (size_t b = 0; b < layout.blocks; ++b) {
    const double left = at.x() + static_cast<double>(b) * (block + kBlockGap);
    WriteBlock(svg, layout, {left, at.y() + kCaptionHeight, left + block, bottom}, b * layout.perBlock);
  }
  if (!layout.note.empty()) {
    svg.Group({{"stroke", "none"}, {"fill", "#000"}});
    // The note starts in the first block's last line, the one Measure added for it.
    svg.Label("", Point_2(at.x() + 1, bottom - 0.5 * layout.rowHeight + 0.35 * layout.textSize),
              layout.textSize, "start", layout.note);
    svg.EndGroup();
  }
  svg.EndGroup();
}

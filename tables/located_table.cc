// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/located_table.h"

#include "output/format.h"

namespace {

// Turns surveyed points into the rows of the located table: the locator finds each point's foot on
// the line, and the foot's station, offset, place and piece become cells. PieceNames labels the
// walk's pieces beforehand, so a row only looks up its foot's index. Header and cells keep one
// column order and widen by two together when a design elevation function is set. The sheet makes
// its rows only while it is streamed.
const char* PartName(Part part) {
  switch (part) {
    case Part::EntrySpiral: return "第一缓和曲线 JD";
    case Part::Arc: return "圆曲线 JD";
    case Part::ExitSpiral: return "第二缓和曲线 JD";
    case Part::Straight: break;
  }
  return "直线";
}

}  // namespace

std::vector<std::string> PieceNames(const AlignmentChain& chain) {
  std::vector<std::string> names;
  names.reserve(chain.walk.Size());
  for (std::size_t i = 0; i < chain.walk.Size(); ++i) names.emplace_back(PartName(chain.walk.At(i).part));
  for (std::size_t record = 0; record < chain.curves.size(); ++record) {
    if (!chain.curves[record].curve) continue;
    // A curve takes three consecutive pieces: entry spiral, arc, exit spiral. Their names end in
    // "JD", so the record number completes them: record 3 gives "第一缓和曲线 JD3".
    for (std::size_t i = chain.curves[record].piece; i < chain.curves[record].piece + 3; ++i)
      FormatAppend(names[i], "%d", {static_cast<long long>(record)});
  }
  return names;
}

std::vector<std::string> LocatedHeader(bool elevations) {
  std::vector<std::string> header{"点名",    "X(N)",        "Y(E)",        "桩号",       "里程",
                                  "偏距",    "垂足 X(N)",   "垂足 Y(E)",   "切线方位角", "线元"};
  if (elevations) header.insert(header.end(), {"设计高程", "高差"});
  header.push_back("备注");
  return header;
}

std::vector<Cell> LocatedCells(const SurveyedPoint& point, const Located& located, const LocatedColumns& columns) {
  const bool elevations = static_cast<bool>(columns.design);
  std::vector<Cell> cells{point.name.empty() ? Cell::Blank() : Cell::Of(point.name), Cell::Of(point.y),
                          Cell::Of(point.x)};
  if (located.outside) {
    // Three cells stand before these and the remark follows, so 9 blanks fill the 13 columns with
    // a profile and 7 the 11 without.
    cells.insert(cells.end(), elevations ? 9 : 7, Cell::Blank());
    cells.push_back(Cell::Of("超出线路范围"));
    return cells;
  }
  const LinePoint& foot = located.foot;
  cells.push_back(Cell::Of(columns.name(located.station)));
  cells.push_back(Cell::Of(columns.value(located.station)));
  cells.push_back(Cell::Of(located.offset));
  cells.push_back(Cell::Of(foot.point.y()));
  cells.push_back(Cell::Of(foot.point.x()));
  cells.push_back(Cell::Of(AzimuthText(foot.azimuth)));
  cells.push_back(foot.piece < columns.pieces.size() ? Cell::Of(columns.pieces[foot.piece]) : Cell::Blank());
  if (elevations) {
    // None where the foot lies beyond the profile's ends.
    const std::optional<double> design = columns.design(located.station);
    cells.push_back(design ? Cell::Of(*design) : Cell::Blank());
    // A height of 101.2 over a design elevation of 100.5 gives 0.7; a point below the design gives
    // a negative value.
    cells.push_back(point.h && design ? Cell::Of(*point.h - *design) : Cell::Blank());
  }
  cells.push_back(located.several ? Cell::Of("多解") : Cell::Blank());
  return cells;
}

WorkbookSheet LocatedSheet(const std::vector<SurveyedPoint>& points, const CLocator& locator,
                           LocatedColumns columns) {
  WorkbookSheet sheet{"坐标反算表", LocatedHeader(static_cast<bool>(columns.design)), {}, {}, 0, std::nullopt};
  sheet.rowCount = static_cast<double>(points.size());
  // The columns are moved into the closure, so the header has to be made from them first. A sink
  // that returns false ends the run.
  sheet.stream = [&points, &locator, columns = std::move(columns)](const SheetRowSink& sink) {
    for (const SurveyedPoint& point : points)
      if (!sink(LocatedCells(point, locator.Locate(Point_2(point.x, point.y)), columns))) return;
  };
  return sheet;
}

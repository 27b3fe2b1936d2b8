// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/vertical_table.h"

#include "output/format.h"

namespace {

Cell Text(std::string text) { return text.empty() ? Cell::Blank() : Cell::Of(std::move(text)); }

// 凸 for a crest, 凹 for a sag, nothing where the grade does not change.
std::string CurveKind(double change) {
  if (change < 0) return "凸";
  if (change > 0) return "凹";
  return std::string();
}

}  // namespace

std::vector<std::string> VerticalCurveHeader() {
  return {"变坡点号", "桩号",   "里程",   "高程",   "前坡度(‰)", "后坡度(‰)", "坡度差(‰)", "凸凹",
          "半径",     "切线长", "曲线长", "外矢距", "起点桩号",  "终点桩号",  "坡长",      "备注"};
}

std::vector<Cell> VerticalCurveCells(const CProfile& profile, size_t index, const StationNamer& name,
                                     const StationValue& value, const std::string& remarks) {
  const std::vector<GradeChange>& changes = profile.Changes();
  const GradeChange& c = changes[index];
  const bool first = index == 0, last = index + 1 == changes.size();
  std::vector<Cell> cells;
  cells.reserve(16);
  cells.push_back(Cell::Of(Format("BPD%d", {static_cast<long long>(index + 1)})));
  cells.push_back(Cell::Of(name(c.point.distance)));
  cells.push_back(Cell::Of(value(c.point.distance)));
  cells.push_back(Cell::Of(c.point.elevation));
  // The grade behind the point is the one travelled before it (前), the
  // grade ahead the one after it (后).
  cells.push_back(first ? Cell::Blank() : Cell::Of(c.gradeIn));
  cells.push_back(last ? Cell::Blank() : Cell::Of(c.gradeOut));
  cells.push_back(first || last ? Cell::Blank() : Cell::Of(c.change));
  cells.push_back(first || last ? Cell::Blank() : Text(CurveKind(c.change)));
  if (c.HasCurve()) {
    for (double v : {c.point.radius, c.tangent, c.length, c.external}) cells.push_back(Cell::Of(v));
    cells.push_back(Cell::Of(name(c.begin)));
    cells.push_back(Cell::Of(name(c.end)));
  } else {
    cells.insert(cells.end(), 6, Cell::Blank());
  }
  cells.push_back(first ? Cell::Blank() : Cell::Of(c.section));
  cells.push_back(Text(remarks));
  return cells;
}

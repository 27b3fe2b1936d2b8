// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/cells.h"

#include <cmath>

#include "output/format.h"

namespace {

Cell Number(const std::optional<double>& value) { return value ? Cell::Of(*value) : Cell::Blank(); }

Cell Text(std::string text) { return text.empty() ? Cell::Blank() : Cell::Of(std::move(text)); }

Cell Turn(const std::optional<double>& deflection) {
  return deflection ? Text(TurnText(*deflection)) : Cell::Blank();
}

std::string Remarks(const std::vector<Warning>& warnings, const TextOfWarning& text) {
  std::string remarks;
  for (const Warning& warning : warnings) {
    if (!remarks.empty()) remarks += "；";
    remarks += text(warning);
  }
  return remarks;
}

}  // namespace

std::string TurnText(double deflection) {
  if (deflection > 0) return "左";
  if (deflection < 0) return "右";
  return std::string();
}

std::string CellText(const Cell& cell) {
  switch (cell.kind) {
    case Cell::Kind::Number:
      return FixedText(cell.number, 3);
    case Cell::Kind::Text:
      return cell.text;
    case Cell::Kind::Empty:
      break;
  }
  return std::string();
}

std::vector<std::string> CurveTableHeader() {
  return {"交点号", "X(N)", "Y(E)", "交点桩号", "转角", "转向", "半径", "缓和曲线长1", "缓和曲线长2",
          "切线长1", "切线长2", "圆曲线长", "曲线长", "外矢距", "切曲差", "ZH", "HY", "QZ", "YH",
          "HZ", "交点间距", "方位角", "夹直线长", "备注"};
}

std::vector<Cell> CurveTableCells(const CurveRow& row, const TextOfWarning& text) {
  std::vector<Cell> cells;
  cells.reserve(24);
  cells.push_back(Text(row.name));
  cells.push_back(row.point ? Cell::Of(row.point->y()) : Cell::Blank());
  cells.push_back(row.point ? Cell::Of(row.point->x()) : Cell::Blank());
  cells.push_back(row.station ? Cell::Of(StationText(*row.station)) : Cell::Blank());
  cells.push_back(row.deflection ? Text(AngleText(std::fabs(*row.deflection))) : Cell::Blank());
  cells.push_back(Turn(row.deflection));
  for (const auto* value : {&row.radius, &row.lengthIn, &row.lengthOut, &row.tangentIn, &row.tangentOut,
                            &row.arcLength, &row.curveLength, &row.external, &row.difference})
    cells.push_back(Number(*value));
  if (row.mainStations) {
    const MainStations& st = *row.mainStations;
    for (double station : {st.zh, st.hy, st.qz, st.yh, st.hz}) cells.push_back(Cell::Of(StationText(station)));
  } else {
    cells.insert(cells.end(), 5, Cell::Blank());
  }
  cells.push_back(Number(row.distanceToNext));
  cells.push_back(row.azimuthOut ? Cell::Of(AzimuthText(*row.azimuthOut)) : Cell::Blank());
  cells.push_back(Number(row.straightLength));
  cells.push_back(Text(Remarks(row.warnings, text)));
  return cells;
}

std::vector<std::string> StationTableHeader() { return {"桩号", "里程", "X(N)", "Y(E)", "切线方位角", "点名"}; }

std::vector<Cell> StationTableCells(const StationRow& row) {
  return {Cell::Of(StationText(row.station)), Cell::Of(row.station),    Cell::Of(row.point.y()),
          Cell::Of(row.point.x()),            Cell::Of(AzimuthText(row.azimuth)), Text(row.name)};
}

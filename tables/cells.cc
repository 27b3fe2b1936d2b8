// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/cells.h"

#include <cmath>

#include "output/format.h"

namespace {

// Turns the rows of the curve, station and equation tables into cells. Each table has a header
// function and a cell function that must agree in the number and order of columns, and for the
// station table both need the same numbering and heights arguments. A value that is absent becomes
// a blank cell instead of being skipped, so later columns stay under their headings. Numbers
// remain numbers in the cells, and CellText gives them three decimals when text is wanted.
Cell Number(const std::optional<double>& value) { return value ? Cell::Of(*value) : Cell::Blank(); }

// Empty text becomes a blank cell, so callers need no check of their own for missing names or
// remarks.
Cell Text(std::string text) { return text.empty() ? Cell::Blank() : Cell::Of(std::move(text)); }

// A deflection of exactly 0 has no side and gives a blank cell, just like a missing one.
Cell Turn(const std::optional<double>& deflection) {
  return deflection ? Text(TurnText(*deflection)) : Cell::Blank();
}

std::string Remarks(const std::vector<Warning>& warnings, const TextOfWarning& text) {
  std::string remarks;
  for (const Warning& warning : warnings) {
    // The separator goes in only before a second or later warning, so no remark starts or ends
    // with it.
    if (!remarks.empty()) remarks += "；";
    remarks += text(warning);
  }
  return remarks;
}

// The name of an equation's kind.
const char* EquationKindText(EquationKind kind) {
  switch (kind) {
    case EquationKind::Long: return "长链";
    case EquationKind::Short: return "短链";
    case EquationKind::None: break;
  }
  return "";
}

}  // namespace

// The sign carries the side: positive turns left, negative right.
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

// 24 columns, in the order in which CurveTableCells pushes its cells; a column added to one must
// be added to the other at the same place.
std::vector<std::string> CurveTableHeader() {
  return {"交点号", "X(N)", "Y(E)", "交点桩号", "转角", "转向", "半径", "缓和曲线长1", "缓和曲线长2",
          "切线长1", "切线长2", "圆曲线长", "曲线长", "外矢距", "切曲差", "ZH", "HY", "QZ", "YH",
          "HZ", "交点间距", "方位角", "夹直线长", "备注"};
}

std::vector<Cell> CurveTableCells(const CurveRow& row, const TextOfWarning& text, const CStationing& numbering) {
  std::vector<Cell> cells;
  cells.reserve(24);
  cells.push_back(Text(row.name));
  // X(N) is the northing, which the kernel point holds as y, so y comes before x here.
  cells.push_back(row.point ? Cell::Of(row.point->y()) : Cell::Blank());
  cells.push_back(row.point ? Cell::Of(row.point->x()) : Cell::Blank());
  cells.push_back(row.station ? Cell::Of(StationText(numbering, *row.station)) : Cell::Blank());
  // Shown without its sign, as the next column names the side: a deflection below 0 appears as a
  // positive angle with 右.
  cells.push_back(row.deflection ? Text(AngleText(std::fabs(*row.deflection))) : Cell::Blank());
  cells.push_back(Turn(row.deflection));
  // The order follows the header from 半径 to 切曲差. Pointers to the members avoid copying the
  // optionals.
  for (const auto* value : {&row.radius, &row.lengthIn, &row.lengthOut, &row.tangentIn, &row.tangentOut,
                            &row.arcLength, &row.curveLength, &row.external, &row.difference})
    cells.push_back(Number(*value));
  if (row.mainStations) {
    const MainStations& st = *row.mainStations;
    for (double station : {st.zh, st.hy, st.qz, st.yh, st.hz}) cells.push_back(Cell::Of(StationText(numbering, station)));
  } else {
    // One blank for each of ZH, HY, QZ, YH and HZ, so that 交点间距 and what follows don't slide to
    // the left.
    cells.insert(cells.end(), 5, Cell::Blank());
  }
  cells.push_back(Number(row.distanceToNext));
  cells.push_back(row.azimuthOut ? Cell::Of(AzimuthText(*row.azimuthOut)) : Cell::Blank());
  cells.push_back(Number(row.straightLength));
  cells.push_back(Text(Remarks(row.warnings, text)));
  return cells;
}

std::vector<std::string> StationTableHeader(const CStationing& numbering, bool heights) {
  std::vector<std::string> header{"桩号", "里程", "X(N)", "Y(E)", "切线方位角", "点名"};
  // Position 4 lies just after Y(E). The base table has 6 columns, 9 with heights and 11 when the
  // numbering columns are added too.
  if (heights) header.insert(header.begin() + 4, {"坡线高程", "竖曲线改正", "设计高程"});
  if (numbering.Given()) header.insert(header.end(), {"备注", "累距"});
  return header;
}

std::vector<Cell> StationTableCells(const StationRow& row, const CStationing& numbering, bool heights) {
  // On a row that carries an equation its text takes the place of the plain station.
  const std::string station = row.equation ? EquationText(*row.equation) : StationText(numbering, row.station);
  // 里程 is the value after the numbering is applied; the unconverted distance appears as 累距 in the
  // last column.
  std::vector<Cell> cells{Cell::Of(station),       Cell::Of(numbering.At(row.station).value),
                          Cell::Of(row.point.y()), Cell::Of(row.point.x()),
                          Cell::Of(AzimuthText(row.azimuth)), Text(row.name)};
  if (heights) {
    // Starts as three blanks, so a row without a height still fills its three columns.
    std::vector<Cell> h(3, Cell::Blank());
    if (row.height) h = {Cell::Of(row.height->gradeLine), Cell::Of(row.height->correction), Cell::Of(row.height->design)};
    // Must use the same position as the header, and has to come before the numbering cells are
    // appended.
    cells.insert(cells.begin() + 4, h.begin(), h.end());
  }
  if (numbering.Given()) {
    cells.push_back(row.equation ? Text(EquationRemark(*row.equation)) : Cell::Blank());
    cells.push_back(Cell::Of(row.station));
  }
  return cells;
}

// A long equation of length 12.5 reads "长链12.500m"; for the kind None the text is empty and the
// cell made from it blank.
std::string EquationRemark(const CStationing::Equation& equation) {
  const char* kind = EquationKindText(equation.kind);
  return *kind ? kind + FixedText(equation.length, 3) + "m" : std::string();
}

std::vector<std::string> EquationTableHeader() { return {"序号", "断链前桩号", "断链后桩号", "长链/短链", "长度", "累距"}; }

std::vector<std::vector<Cell>> EquationTableRows(const CStationing& numbering) {
  std::vector<std::vector<Cell>> rows;
  for (const CStationing::Equation& equation : numbering.Equations()) {
    // The size is read before the row is added, so numbering starts at 1. It is passed as text
    // because CellText would show a number as "1.000".
    rows.push_back({Cell::Of(std::to_string(rows.size() + 1)),
                    Cell::Of(StationText(equation.back.value, equation.back.prefix)),
                    Cell::Of(StationText(equation.ahead.value, equation.ahead.prefix)),
                    Text(EquationKindText(equation.kind)), Cell::Of(equation.length), Cell::Of(equation.distance)});
  }
  return rows;
}

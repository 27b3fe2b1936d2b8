// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/centre_line.h"

#include <cmath>

#include "geometry/walk.h"

std::vector<PlanCurve> CurvesOf(const CurveTable& table) {
  std::vector<PlanCurve> curves;
  for (size_t i = 0; i < table.rows.size() && i < table.chain.curves.size(); ++i)
    if (table.chain.curves[i].curve) curves.push_back({table.chain.curves[i].curve, &table.rows[i]});
  return curves;
}

namespace {

// Spirals are drawn as polylines whose pieces turn at most this much
// (where the curvature is greatest) and are at most this long on paper.
constexpr double kMaxPieceTurnDegrees = 0.5;
constexpr double kMaxPieceLength = 2.0;
constexpr int kMinSpiralPieces = 4, kMaxSpiralPieces = 1000;

int PlanSpiralSteps(double radius, double length, double k) {
  const double byTurn = length / (radius * (kMaxPieceTurnDegrees * pi / 180));
  const double byLength = length * k / kMaxPieceLength;
  const double n = std::ceil(std::max(byTurn, byLength));
  if (!(n >= kMinSpiralPieces)) return kMinSpiralPieces;
  return n > kMaxSpiralPieces ? kMaxSpiralPieces : static_cast<int>(n);
}

void AddLine(std::vector<Step>& steps, const Point_2& to) {
  Step step;
  step.to = to;
  steps.push_back(step);
}

void AddArc(std::vector<Step>& steps, const CUnitCurve& c) {
  const double R = c.Radius(), arc = c.GetArcLength();
  if (!(arc > 0)) return;
  const double turn = c.Sense() * (arc / R);
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(turn) / (pi * 0.5))));
  for (int j = 1; j <= pieces; ++j) {
    Step step;
    step.arc = true;
    step.centre = c.center();
    step.radius = R;
    step.from = c.angleIn + turn * (j - 1) / pieces;
    step.turn = turn / pieces;
    step.to = j == pieces ? c.GetExitPoint() : c.center() + R * Unit(c.angleIn + turn * j / pieces);
    steps.push_back(step);
  }
}

// The inner points of a spiral, where it has one in the geometry, in the
// order of travel.
void AddSpiral(std::vector<Step>& steps, const CUnitCurve& c, Side side, double k) {
  const double L = std::fabs(c.SpiralLength(side));
  if (!HasSpiral(c.Radius(), L)) return;
  const int n = PlanSpiralSteps(c.Radius(), L, k);
  for (int j = 1; j < n; ++j) AddLine(steps, SpiralStep(c, side, j, n));
}

// The path along one piece of the line: a spiral ends where the arc
// begins (HY) or, at HZ, on the outgoing straight.
void AddPiece(std::vector<Step>& steps, const Piece& piece, double k) {
  switch (piece.part) {
    case Part::Straight:
      AddLine(steps, piece.Line().target());
      break;
    case Part::EntrySpiral:
      AddSpiral(steps, piece.Curve(), Side::Entry, k);
      AddLine(steps, piece.Curve().GetEntryPoint());
      break;
    case Part::Arc:
      AddArc(steps, piece.Curve());
      break;
    case Part::ExitSpiral:
      if (HasSpiral(piece.Curve().Radius(), piece.Curve().lengthOut)) {
        AddSpiral(steps, piece.Curve(), Side::Exit, k);
        AddLine(steps, piece.Curve().GetExitSpiralEnd());
      }
      break;
  }
}

}  // namespace

std::vector<Step> CentreLine(const CurveTable& table, double k) {
  std::vector<Step> steps;
  const CWalk& walk = table.chain.walk;
  for (size_t i = 0; i < walk.Size(); ++i) AddPiece(steps, walk.At(i), k);
  return steps;
}

std::vector<Point_2> Trace(const Point_2& start, const std::vector<Step>& steps, double maxTurn) {
  std::vector<Point_2> points{start};
  for (const Step& step : steps) {
    if (step.arc) {
      const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(step.turn) / maxTurn)));
      for (int j = 1; j < n; ++j) points.push_back(step.centre + step.radius * Unit(step.from + step.turn * j / n));
    }
    points.push_back(step.to);
  }
  return points;
}

void WriteTangents(CSvg& svg, const CurveTable& table, const PaperMap& map) {
  std::string d;
  bool open = false, first = true;
  for (const CurveRow& row : table.rows) {
    if (!row.point) {
      open = false;
      continue;
    }
    d += open ? " L " : first ? "M " : " M ";
    d += svg.Pair(map(*row.point));
    open = true;
    first = false;
  }
  svg.Path({{"id", "tangents"}, {"stroke", "#000"}, {"stroke-width", "0.13"}}, d);
}

void WriteCentreLine(CSvg& svg, const Point_2& start, const std::vector<Step>& steps, const PaperMap& map) {
  std::string d = "M " + svg.Pair(map(start));
  for (const Step& step : steps) {
    if (step.arc) {
      const std::string r = svg.Number(step.radius * map.k);
      // Counterclockwise on the survey's north-up plane is counterclockwise
      // on paper too, which is the negative sense of SVG's y-down frame.
      d += " A " + r + ' ' + r + (step.turn > 0 ? " 0 0 0 " : " 0 0 1 ");
    } else {
      d += " L ";
    }
    d += svg.Pair(map(step.to));
  }
  svg.Path({{"id", "centre-line"}, {"stroke", "#000"}, {"stroke-width", "0.5"}, {"stroke-linejoin", "round"}},
           d);
}

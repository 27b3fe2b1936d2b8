// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/chain.h"

#include <cmath>

#include "geometry/elements.h"

bool WalkChain(const std::list<std::unique_ptr<CUnitBase>>& elements, std::size_t records,
               AlignmentChain& chain) {
  if (records < 2) return false;
  chain.curves.assign(records, AlignmentChain::Curve());
  double s = 0;
  bool afterLine = false;
  for (const auto& element : elements) {
    if (!element) return false;
    if (element->GetType() == UnitType::Line) {
      const CUnitLine& line = static_cast<const CUnitLine&>(*element);
      chain.lineStart.push_back(s);
      chain.lines.push_back(&line);
      s += std::sqrt(line.squared_length());
      afterLine = true;
    } else if (element->GetType() == UnitType::Curve) {
      const std::size_t record = chain.lines.size();
      if (!afterLine || record + 1 >= records) return false;
      const CUnitCurve& curve = static_cast<const CUnitCurve&>(*element);
      AlignmentChain::Curve& entry = chain.curves[record];
      entry.curve = &curve;
      const double arc = curve.GetArcLength();
      entry.stations.zh = s;
      entry.stations.hy = s += curve.lengthIn;
      entry.stations.yh = s += arc;
      entry.stations.hz = s += curve.lengthOut;
      entry.stations.qz = entry.stations.zh + ((arc + curve.lengthIn) + curve.lengthOut) * 0.5;
      afterLine = false;
    } else {
      return false;
    }
  }
  if (!afterLine || chain.lines.size() != records - 1) return false;
  chain.length = s;
  return true;
}

double LineLength(const AlignmentChain& chain, std::size_t k) {
  return std::sqrt(chain.lines[k]->squared_length());
}

// After a successful BuildElements a line of length zero has a curve on at
// least one side, since two points never coincide.
Vector_2 LineDirection(const AlignmentChain& chain, std::size_t k) {
  const CUnitLine& line = *chain.lines[k];
  const Vector_2 v = line.target() - line.source();
  const double length = std::sqrt(v.squared_length());
  if (length > 0) return v / length;
  if (chain.curves[k].curve) return Unit(chain.curves[k].curve->GetExitSpiralEndAngle());
  if (chain.curves[k + 1].curve) return Unit(chain.curves[k + 1].curve->GetEntrySpiralStartAngle());
  return Vector_2(0, 1);
}

double LineAzimuth(const AlignmentChain& chain, std::size_t k) {
  const CUnitLine& line = *chain.lines[k];
  if (line.squared_length() > 0) return Azimuth(line.target() - line.source());
  return Azimuth(LineDirection(chain, k));
}

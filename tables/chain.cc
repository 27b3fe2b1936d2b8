// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/chain.h"

#include <cmath>

#include "geometry/elements.h"

// Turns the flat element list into tables indexed by line and record, then answers length and
// direction queries from them. WalkChain goes through the pieces once, with the number of lines
// seen so far telling which record a curve belongs to. It appends to lines and lineStart, so chain
// must come in fresh, and after a false result it may be partly filled. The functions below it
// need a chain for which it returned true.
bool WalkChain(const std::list<std::unique_ptr<CUnitBase>>& elements, std::size_t records,
               AlignmentChain& chain) {
  if (records < 2) return false;
  for (const auto& element : elements)
    if (!element || (element->GetType() != UnitType::Line && element->GetType() != UnitType::Curve)) return false;
  chain.walk = CWalk(elements);
  chain.curves.assign(records, AlignmentChain::Curve());
  bool afterLine = false;
  AlignmentChain::Curve* entry = nullptr;
  for (std::size_t i = 0; i < chain.walk.Size(); ++i) {
    const Piece piece = chain.walk.At(i);
    switch (piece.part) {
      case Part::Straight:
        chain.lineStart.push_back(piece.start);
        chain.lines.push_back(&piece.Line());
        afterLine = true;
        break;
      case Part::EntrySpiral: {
        const std::size_t record = chain.lines.size();
        // After one line the curve belongs to record 1, after two to record 2. A curve needs a
        // line before it and cannot sit at the last record.
        if (!afterLine || record + 1 >= records) return false;
        entry = &chain.curves[record];
        entry->curve = &piece.Curve();
        entry->piece = i;
        entry->stations.zh = piece.start;
        afterLine = false;
        break;
      }
      case Part::Arc:
        entry->stations.hy = piece.start;
        entry->stations.yh = piece.end;
        break;
      case Part::ExitSpiral: {
        const CUnitCurve& curve = *entry->curve;
        entry->stations.hz = piece.end;
        // QZ halves the whole curve, not its arc: ZH 100, spirals 20 and 40 and an arc of 60 give
        // 160, while the arc's middle is 150.
        entry->stations.qz =
            entry->stations.zh + ((curve.GetArcLength() + curve.lengthIn) + curve.lengthOut) * 0.5;
        break;
      }
    }
  }
  // The chain must end on a line. Two lines in a row are accepted and leave their record without a
  // curve.
  if (!afterLine || chain.lines.size() != records - 1) return false;
  chain.length = chain.walk.Length();
  return true;
}

double LineLength(const AlignmentChain& chain, std::size_t k) { return StraightLength(*chain.lines[k]); }

// After a successful BuildElements a line of length zero has a curve on at
// least one side, since two points never coincide.
Vector_2 LineDirection(const AlignmentChain& chain, std::size_t k) {
  const CUnitLine& line = *chain.lines[k];
  const Vector_2 v = line.target() - line.source();
  const double length = std::sqrt(v.squared_length());
  if (length > 0) return v / length;
  // Record k is where line k starts, so its curve is the one the line leaves.
  if (chain.curves[k].curve) return Unit(chain.curves[k].curve->GetExitSpiralEndAngle());
  if (chain.curves[k + 1].curve) return Unit(chain.curves[k + 1].curve->GetEntrySpiralStartAngle());
  return Vector_2(0, 1);
}

double LineAzimuth(const AlignmentChain& chain, std::size_t k) {
  const CUnitLine& line = *chain.lines[k];
  if (line.squared_length() > 0) return Azimuth(line.target() - line.source());
  return Azimuth(LineDirection(chain, k));
}

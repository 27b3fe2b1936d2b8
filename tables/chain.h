// SPDX-License-Identifier: GPL-3.0-or-later
// The element chain read against the records it was built from: which
// line runs between which records, which record has a curve, and the
// stations of every element, taken from the walk along the line (the
// stations of the axes file).
#ifndef VELMARO_TABLES_CHAIN_H
#define VELMARO_TABLES_CHAIN_H

#include <cstddef>
#include <list>
#include <memory>
#include <vector>

#include "geometry/walk.h"
#include "model/kernel.h"
#include "model/records.h"

class CUnitCurve;
class CUnitLine;

// Stations of a curve's main points. Without an entry spiral ZH = HY (the
// point ZY), without an exit spiral YH = HZ (YZ).
struct MainStations {
  double zh = 0, hy = 0, qz = 0, yh = 0, hz = 0;
};

// Line k runs from record k to record k + 1, and record i (0 < i < n - 1)
// has a curve between line i - 1 and line i or none. The pointers are into
// the element list the chain was read from, which must outlive it.
struct AlignmentChain {
  struct Curve {
    const CUnitCurve* curve = nullptr;
    MainStations stations;
    std::size_t piece = 0;  // the walk's piece of its entry spiral
  };
  CWalk walk;
  std::vector<const CUnitLine*> lines;
  std::vector<double> lineStart;  // station where line k begins
  std::vector<Curve> curves;      // by record
  double length = 0;
};

// Reads the chain of elements built from records records; false when the
// elements do not follow that pattern. Stations run from 0 at the first
// line and add up the element lengths in chain order (SpiralStations::Every).
bool WalkChain(const std::list<std::unique_ptr<CUnitBase>>& elements, std::size_t records,
               AlignmentChain& chain);

// The length of line k.
double LineLength(const AlignmentChain& chain, std::size_t k);

// The unit direction and the azimuth of line k. A line of length zero (two
// curves that touch) takes the direction of the curve it leaves or meets.
Vector_2 LineDirection(const AlignmentChain& chain, std::size_t k);
double LineAzimuth(const AlignmentChain& chain, std::size_t k);

#endif

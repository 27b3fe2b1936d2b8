// SPDX-License-Identifier: GPL-3.0-or-later
// The records of an alignment: the intersection points read from the input
// file, and the base class of the elements built from them.
#ifndef VELMARO_MODEL_RECORDS_H
#define VELMARO_MODEL_RECORDS_H

#include <cstdint>
#include <list>
#include <memory>

#include "model/kernel.h"

// Kind codes of an intersection-point record (the keyword of its line).
namespace PointKind {
enum : std::int32_t {
  End = 1,            // SE, QD, ZD: start or end point
  Intersection = 2,   // JD, IP: corner with radius and spiral lengths
  IntersectionA = 3,  // JDA, IPA: corner with radius and spiral parameters A
  Centre = 4,         // CE: the point is the curve centre
  CentreA = 5,        // CEA: curve centre with spiral parameters A
};
}

// Type codes of the alignment elements.
namespace UnitType {
enum : std::int32_t { Line = 1, Curve = 2 };
}

struct IntersectionPoint {
  std::int32_t kind = 0;
  Point_2 point{0, 0};
  double radius = 0;     // positive: turns left (counterclockwise)
  double lengthIn = 0;   // entry spiral length, 0 for none
  double lengthOut = 0;  // exit spiral length, 0 for none
};

class CUnitBase {
 public:
  explicit CUnitBase(std::int32_t type) : type(type) {}
  virtual ~CUnitBase() = default;
  virtual std::int32_t GetType() const { return type; }

  CUnitBase(const CUnitBase&) = delete;
  CUnitBase& operator=(const CUnitBase&) = delete;

  const std::int32_t type;
};

// The chain of elements in the order of travel, each owned by the list.
using ElementList = std::list<std::unique_ptr<CUnitBase>>;

#endif

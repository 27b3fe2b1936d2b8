// SPDX-License-Identifier: GPL-3.0-or-later
// An intersection-point record for the tests, as the reader or the fitting
// leaves it.
#ifndef VELMARO_TESTS_RECORDS_FIXTURE_H
#define VELMARO_TESTS_RECORDS_FIXTURE_H

#include <cstdint>

#include "model/records.h"

inline IntersectionPoint Record(std::int32_t kind, double x, double y, double radius = 0, double in = 0,
                                double out = 0) {
  IntersectionPoint record;
  record.kind = kind;
  record.point = Point_2(x, y);
  record.radius = radius;
  record.lengthIn = in;
  record.lengthOut = out;
  return record;
}

#endif

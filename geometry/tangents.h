// SPDX-License-Identifier: GPL-3.0-or-later
// The chain of common tangents between consecutive curves.
#ifndef VELMARO_GEOMETRY_TANGENTS_H
#define VELMARO_GEOMETRY_TANGENTS_H

#include <optional>
#include <vector>

#include "base/error.h"
#include "model/records.h"

// The straight element from the circle of from to that of next, cut back by
// the spirals, with the arc end angle of from's curve and the arc start
// angle of next's. The outputs hold only when the result is true.
bool BuildTangent(const IntersectionPoint& from, const IntersectionPoint& next, Segment_2& segment,
                  double& angleOut, double& angleIn);

// Builds the chain line, curve, line, ..., line from fitted records into
// elements (empty on entry), dropping the curves of no radius. The error is
// an empty table (104), a curve that would loop (109 with its point's
// number) or the first tangent without solution (110 with its number);
// elements then holds what was built before it.
std::optional<Error> BuildElements(const std::vector<IntersectionPoint>& points,
                                   ElementList& elements);

#endif

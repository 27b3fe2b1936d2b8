// SPDX-License-Identifier: GPL-3.0-or-later
// Placing the curve centre at every intersection point.
#ifndef VELMARO_GEOMETRY_FITTING_H
#define VELMARO_GEOMETRY_FITTING_H

#include <optional>
#include <vector>

#include "base/error.h"
#include "model/records.h"

// Replaces the corner record by the centre of its curve; false when the
// corner has no solution. prev is already fitted, next is as loaded.
bool FitCentre(IntersectionPoint& record, const IntersectionPoint& prev,
               const IntersectionPoint& next);

// Makes the first and last records zero-radius centres and fits every
// corner between them. The error is an empty table (104), a single point
// (108) or the first corner without solution (109 with its number).
std::optional<Error> FitCurves(std::vector<IntersectionPoint>& points);

#endif

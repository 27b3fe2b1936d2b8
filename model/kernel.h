// SPDX-License-Identifier: GPL-3.0-or-later
// Geometry types shared by the whole core: the planar Cartesian kernel over
// double, the program-wide constant pi and the tolerance of a length that
// counts as none.
#ifndef VELMARO_MODEL_KERNEL_H
#define VELMARO_MODEL_KERNEL_H

#include <CGAL/Simple_cartesian.h>
#include <CGAL/Aff_transformation_2.h>

#include <cmath>

using Kernel = CGAL::Simple_cartesian<double>;
using Point_2 = Kernel::Point_2;
using Vector_2 = Kernel::Vector_2;
using Line_2 = Kernel::Line_2;
using Segment_2 = Kernel::Segment_2;
using Circle_2 = Kernel::Circle_2;
using Aff_transformation_2 = Kernel::Aff_transformation_2;

// 4*atan(1), computed once when the program starts.
extern const double pi;

// Lengths and radii of magnitude below this many metres are zero: a radius
// that makes no curve, a spiral that is none. A piece of the line is
// written or drawn as its own only when it is longer (IsWrittenLength).
constexpr double kZeroLength = 1e-6;
inline bool IsZeroLength(double length) { return std::fabs(length) < kZeroLength; }
inline bool IsWrittenLength(double length) { return length > kZeroLength; }

// The unit vector at polar angle a (counterclockwise from +x).
inline Vector_2 Unit(double a) { return Vector_2(std::cos(a), std::sin(a)); }

// v turned a quarter turn counterclockwise: to the left of a direction.
inline Vector_2 LeftOf(const Vector_2& v) { return v.perpendicular(CGAL::COUNTERCLOCKWISE); }

#endif

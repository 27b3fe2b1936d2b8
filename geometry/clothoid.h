// SPDX-License-Identifier: GPL-3.0-or-later
// The clothoid (Euler spiral) of a transition curve, evaluated exactly in
// its own frame: the origin at the straight end, x along the tangent there,
// y toward the side to which the spiral turns.
#ifndef VELMARO_GEOMETRY_CLOTHOID_H
#define VELMARO_GEOMETRY_CLOTHOID_H

// A point of the clothoid and the direction of its tangent there, as the
// angle from the x axis toward the y axis, in radians.
struct ClothoidPoint {
  double x = 0;
  double y = 0;
  double angle = 0;
};

// The point at arc length `distance` from the straight end of the clothoid
// whose parameter A satisfies A² = parameterSquared; for a spiral of length
// L that ends on a circle of radius R, A² = R·L. The curvature grows as
// distance / A², so the tangent has turned by τ = distance² / (2·A²).
//
// x + i·y = distance · Σ (i·τ)ⁿ / (n!·(2n + 1)), summed with the term
// recurrence aₙ = aₙ₋₁·τ/n until the terms no longer change the result,
// smallest terms first. Exact to a few units in the last place for spiral
// angles τ up to a few radians; the alternating terms grow like e^τ before
// they fall, so accuracy is lost for angles of tens of radians, which no
// transition spiral turns. parameterSquared must be positive.
ClothoidPoint ClothoidAt(double parameterSquared, double distance);

#endif

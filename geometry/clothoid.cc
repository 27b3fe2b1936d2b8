// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/clothoid.h"

#include <algorithm>

namespace {

// Enough for spiral angles up to about 150 radians, far beyond any spiral.
constexpr int kMaxTerms = 512;

}  // namespace

ClothoidPoint ClothoidAt(double parameterSquared, double distance) {
  ClothoidPoint result;
  const double tau = (distance * distance) / (2 * parameterSquared);
  result.angle = tau;
  if (!(tau > 0)) {
    // The straight end itself (or no turn at all).
    result.x = distance;
    return result;
  }

  // terms[n] = τⁿ / (n!·(2n + 1)). The series of x holds the even n, that
  // of y the odd n, with the signs of iⁿ. Once n exceeds τ the terms fall
  // monotonically; the sum stops when a term is far below the leading term
  // of either component (1 for x, τ/3 for y).
  double terms[kMaxTerms];
  const double negligible = 1e-18 * std::min(1.0, tau / 3);
  int count = 0;
  double a = 1;
  for (int n = 0; n < kMaxTerms; ++n) {
    if (n > 0) a = a * tau / n;
    terms[count++] = a / (2 * n + 1);
    if (n > tau && terms[n] < negligible) break;
  }

  // Smallest terms first, so that the rounding of each addition stays
  // below the last place of the result.
  double x = 0, y = 0;
  for (int n = count - 1; n >= 0; --n) {
    const double term = (n % 4 < 2) ? terms[n] : -terms[n];
    if (n % 2 == 0)
      x += term;
    else
      y += term;
  }
  result.x = distance * x;
  result.y = distance * y;
  return result;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/tangents.h"
#include "tests/records_fixture.h"

namespace {

IntersectionPoint Centre(double x, double y, double radius = 0, double in = 0, double out = 0) {
  return Record(PointKind::Centre, x, y, radius, in, out);
}

// A right-hand curve of radius 500 between two straights, with spirals of
// the given lengths.
ElementList OneCurve(double in, double out) {
  ElementList elements;
  EXPECT_FALSE(BuildElements({Centre(0, 0), Centre(500, -500, -500, in, out), Centre(1000, -1000)}, elements));
  return elements;
}

const CUnitCurve& TheCurve(const ElementList& elements) {
  return static_cast<const CUnitCurve&>(**std::next(elements.begin()));
}

struct Walked {
  Part part;
  double start, end;
};

std::vector<Walked> Walk(const ElementList& elements, SpiralStations rule, double& total) {
  std::vector<Walked> pieces;
  total = WalkPieces(elements, rule, 0, [&](const Piece& p) { pieces.push_back({p.part, p.start, p.end}); });
  return pieces;
}

double Distance(const Point_2& a, const Point_2& b) { return std::sqrt((a - b).squared_length()); }

}  // namespace

// The stations under the two rules part only after a spiral that the
// geometry has but the exchange files do not write: one of exactly
// kZeroLength.
TEST(WalkPieces, TheTwoRulesOfShortSpirals) {
  const ElementList elements = OneCurve(kZeroLength, 100);
  const CUnitCurve& curve = TheCurve(elements);
  const double arc = curve.GetArcLength();
  const double first = StraightLength(static_cast<const CUnitLine&>(*elements.front()));

  double every = 0, written = 0;
  const std::vector<Walked> all = Walk(elements, SpiralStations::Every, every);
  const std::vector<Walked> exchange = Walk(elements, SpiralStations::Written, written);
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[1].part, Part::EntrySpiral);
  EXPECT_EQ(all[2].part, Part::Arc);
  EXPECT_EQ(all[2].start, first + kZeroLength);
  EXPECT_EQ(all[3].start, all[2].end);
  EXPECT_EQ(all[3].end, all[4].start);
  ASSERT_EQ(exchange.size(), 4u);
  EXPECT_EQ(exchange[1].part, Part::Arc);
  EXPECT_EQ(exchange[1].start, first);
  EXPECT_EQ(exchange[1].end, first + arc);
  EXPECT_EQ(exchange[2].part, Part::ExitSpiral);
  EXPECT_NEAR(every - written, kZeroLength, 1e-9);
  EXPECT_EQ(every, all.back().end);

  const CWalk walk(elements);
  ASSERT_EQ(walk.Size(), all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(walk.At(i).part, all[i].part) << i;
    EXPECT_EQ(walk.At(i).start, all[i].start) << i;
    EXPECT_EQ(walk.At(i).end, all[i].end) << i;
  }
  EXPECT_EQ(walk.Length(), every);
}

// Along a curve with spirals: each part by its formula, the line without a
// break and turning as its curvature says, the curvature rising along the
// entry spiral to 1/R and falling along the exit spiral.
TEST(CWalk, EvaluatesEveryPart) {
  const ElementList elements = OneCurve(100, 60);
  const CUnitCurve& curve = TheCurve(elements);
  const CWalk walk(elements);
  const Piece entry = walk.At(1), arc = walk.At(2), exit = walk.At(3);

  const LinePoint zh = walk.Evaluate(entry.start);
  EXPECT_EQ(zh.part, Part::EntrySpiral);
  EXPECT_LT(Distance(zh.point, curve.GetEntrySpiralStart()), 1e-9);
  EXPECT_NEAR(zh.curvature, 0, 1e-15);
  const LinePoint middle = walk.Evaluate((arc.start + arc.end) / 2);
  EXPECT_EQ(middle.part, Part::Arc);
  EXPECT_EQ(middle.piece, 2u);
  EXPECT_NEAR(middle.into, arc.length / 2, 1e-9);
  EXPECT_NEAR(middle.curvature, -1.0 / 500, 1e-15);
  EXPECT_NEAR(Distance(middle.point, curve.center()), 500, 1e-9);
  const LinePoint nearHz = walk.Evaluate(exit.end - 10);
  EXPECT_EQ(nearHz.part, Part::ExitSpiral);
  EXPECT_NEAR(nearHz.into, 50, 1e-9);
  EXPECT_NEAR(nearHz.curvature, -10 / (500.0 * 60), 1e-15);

  // Steps of 0.5 m: each a chord of the line, its direction turning by the
  // mean curvature times the step (to the right, as the azimuth grows), up
  // to the clothoids' closure at HY and YH.
  const double step = 0.5;
  LinePoint before = walk.Evaluate(0);
  for (double s = step; s <= walk.Length(); s += step) {
    const LinePoint at = walk.Evaluate(s);
    EXPECT_NEAR(Distance(at.point, before.point), step, 1e-4) << s;
    const double turned = std::remainder(before.azimuth - at.azimuth, 2 * pi);
    EXPECT_NEAR(turned, (before.curvature + at.curvature) / 2 * step, 1e-5) << s;
    EXPECT_LE(std::fabs(at.curvature), 1.0 / 500 + 1e-15);
    before = at;
  }
  EXPECT_LT(Distance(walk.Evaluate(walk.Length()).point, Point_2(1000, -1000)), 1e-9);
}

// The arc holds both its ends: a spiral's clothoid ends a closure gap away
// from the arc's end, and a station at HY or YH is the arc's main point.
// A spiral too short to be one leaves its stations on the arc's
// continuation.
TEST(CWalk, ArcHoldsItsEndsAndShortSpiralsAreArc) {
  const ElementList elements = OneCurve(100, 100);
  const CUnitCurve& curve = TheCurve(elements);
  const CWalk walk(elements);
  const Piece arc = walk.At(2);
  for (const double s : {arc.start, arc.end}) {
    const LinePoint at = walk.Evaluate(s);
    EXPECT_EQ(at.part, Part::Arc) << s;
    EXPECT_NEAR(Distance(at.point, curve.center()), 500, 1e-9) << s;
  }
  EXPECT_LT(Distance(walk.Evaluate(arc.end).point, curve.GetExitPoint()), 1e-9);

  const ElementList tiny = OneCurve(5e-7, 0);
  const CWalk withTiny(tiny);
  const Piece spiral = withTiny.At(1);
  const LinePoint inside = withTiny.Evaluate(spiral.start);
  EXPECT_EQ(inside.part, Part::Arc);
  EXPECT_EQ(inside.piece, 2u);
  EXPECT_NEAR(inside.into, -5e-7, 1e-12);
}

// The walk that keeps its place gives what the random access gives, also
// across a piece of length zero (the entry spiral), and after a station
// below the last one.
TEST(CWalk, CursorAgreesWithLookup) {
  const ElementList elements = OneCurve(0, 100);
  const CWalk walk(elements);
  ASSERT_EQ(walk.At(1).start, walk.At(1).end);
  CWalk::CCursor cursor(walk);
  const auto same = [&](double s) {
    const LinePoint a = cursor.Evaluate(s), b = walk.Evaluate(s);
    EXPECT_EQ(a.piece, b.piece) << s;
    EXPECT_EQ(a.point, b.point) << s;
    EXPECT_EQ(a.azimuth, b.azimuth) << s;
  };
  for (size_t i = 0; i < walk.Size(); ++i) same(walk.At(i).start);
  for (double s = 0; s <= walk.Length(); s += 7.25) same(s);
  same(walk.Length());
  same(walk.At(3).start + 1);
  same(-1);
}

TEST(SpiralStep, EndsAtTheOuterEndsAndTheClothoidsEnds) {
  const ElementList elements = OneCurve(100, 60);
  const CUnitCurve& curve = TheCurve(elements);
  EXPECT_EQ(SpiralStep(curve, Side::Entry, 0, 7), curve.GetEntrySpiralStart());
  EXPECT_EQ(SpiralStep(curve, Side::Exit, 7, 7), curve.GetExitSpiralEnd());
  EXPECT_EQ(SpiralStep(curve, Side::Entry, 7, 7), curve.OnSpiral(Side::Entry, 100).point);
  EXPECT_EQ(SpiralStep(curve, Side::Exit, 0, 7), curve.OnSpiral(Side::Exit, 60).point);
  // The exact clothoid ends within a millimetre of the arc for spirals of
  // this size.
  EXPECT_LT(Distance(SpiralStep(curve, Side::Exit, 0, 7), curve.GetExitPoint()), 1e-3);
}

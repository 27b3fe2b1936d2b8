// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/plan_test.h"

// Checks where the marks, names and leaders of the plan come to lie by drawing whole sheets and
// reading the SVG back. Each test builds a line, has it planned and looks up nodes by class, so it
// sees the outcome of spreading, placing and leaving out labels together, not of one step.
// Expected names and positions come from the curve and station tables, worked out apart from the
// drawing. The lines go from one plain curve, through points that coincide or crowd, to long
// zigzags at small scales.
TEST(Plan, MainPointsOnTheInsideOfTheirCurve) {
  for (double sense : {1.0, -1.0}) {
    SCOPED_TRACE(sense > 0 ? "left" : "right");
    const Built& built = Curve(sense);
    const PlanResult result = Plan(built, 10000);
    ASSERT_FALSE(result.error) << Describe(result.error);
    const Drawing drawing = Read(result.svg);
    const DrawnMap map = MapOf(drawing, built);
    const CurveTable table = BuildCurveTable(built.loaded, built.elements);
    // Row 0 is the start of the line, so the curve is row 1.
    const MainStations& st = *table.rows[1].mainStations;
    const std::vector<std::string> expected = {"QD " + StationText(0),           "ZH " + StationText(st.zh),
                                               "HY " + StationText(st.hy),       "QZ " + StationText(st.qz),
                                               "YH " + StationText(st.yh),       "HZ " + StationText(st.hz),
                                               "ZD " + StationText(table.chain.length)};
    // The placer leaves out a label that finds no room, so equality also shows that all seven were
    // placed, in order of station.
    EXPECT_EQ(drawing.Texts("main-point-label"), expected);
    // Each mark stands where the station table puts its point: QZ at
    // ZH + L/2, 1 mm on paper from the arc's angular middle, as the spirals
    // differ by 40 m.
    const std::vector<StationRow> rows = BuildStationTable(table, 0);
    const std::vector<const Node*> marks = drawing.All("main-point");
    // Marks, station rows and names are paired by index below, so unequal counts must stop the
    // test first.
    ASSERT_EQ(marks.size(), expected.size());
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < marks.size(); ++i) {
      const Xy mark{NumberOf(marks[i]->Attribute("cx")), NumberOf(marks[i]->Attribute("cy"))};
      // On paper at 1:10000, 0.01 mm is 0.1 m on the ground.
      EXPECT_LT(Distance(mark, map(rows[i].point)), 0.01) << expected[i];
    }
    // The curve's labels begin on the side of its centre: the centre seen
    // from each leader's end lies beyond the leader, not behind it.
    const Point_2 centre = [&] {
      for (const auto& element : built.elements)
        if (element->GetType() == UnitType::Curve) return static_cast<const CUnitCurve&>(*element).center();
      return Point_2(0, 0);
    }();
    const Xy c = map(centre);
    const std::vector<const Node*> leaders = drawing.All("leader");
    // Main-point labels have their leader even when not moved, so there is one for each name, in
    // the same order.
    ASSERT_EQ(leaders.size(), expected.size());
    // The first and last leaders belong to the start and the end, which have no curve to be on the
    // inside of.
    for (size_t i = 1; i + 1 < leaders.size(); ++i) {
      const Xy a{NumberOf(leaders[i]->Attribute("x1")), NumberOf(leaders[i]->Attribute("y1"))};
      const Xy b{NumberOf(leaders[i]->Attribute("x2")), NumberOf(leaders[i]->Attribute("y2"))};
      EXPECT_LT(Distance(b, c), Distance(a, c)) << expected[i];
    }
    // The start's name is on the left of the straight (heading north:
    // west), K1 on the curve is named on its outside.
    EXPECT_LT(NumberOf(leaders[0]->Attribute("x2")), NumberOf(leaders[0]->Attribute("x1")));
    const std::vector<const Node*> posts = drawing.All("km-post");
    ASSERT_EQ(posts.size(), 2u);
    ASSERT_GT(1000, st.zh);
    ASSERT_LT(1000, st.hz);
    // A post's line runs from 1.5 mm behind the centre line to 2.5 mm ahead of it on the side of
    // its name, so its second end tells which side was chosen.
    const Xy inner{NumberOf(posts[1]->Attribute("x1")), NumberOf(posts[1]->Attribute("y1"))};
    const Xy outer{NumberOf(posts[1]->Attribute("x2")), NumberOf(posts[1]->Attribute("y2"))};
    EXPECT_GT(Distance(outer, c), Distance(inner, c));
  }
}

TEST(Plan, MainPointsThatMeetHaveOneLabel) {
  // Two curves, right then left, whose facing spirals meet: HZ and ZH
  // are one point.
  const double shift = SpiralShift(100, 30), offset = SpiralTangentOffset(100, 30);
  // The centres lie on opposite sides of the common tangent, each its radius plus the shift away:
  // about 200.75 m across. Along it they are two tangent offsets apart, about 29.98 m, which makes
  // d about 203 m. The extra 0.0002 m keeps HZ just before ZH.
  const double radii = 200 + 2 * shift, along = 2 * offset + 0.0002;
  const double d = std::sqrt(along * along + radii * radii);
  // The first curve has a spiral only at its end and the second only at its beginning, so the
  // outer ends are ZY and YZ.
  const Built built =
      Build({Record(PointKind::Centre, -500, 100), Record(PointKind::Centre, 0, 0, -100, 0, 30),
             Record(PointKind::Centre, d, 0, 100, 30, 0), Record(PointKind::Centre, d + 500, -100)});
  const PlanResult result = Plan(built);
  ASSERT_FALSE(result.error) << Describe(result.error);
  ExpectSound(result.svg);
  const Drawing drawing = Read(result.svg);
  EXPECT_EQ(LabelNames(drawing),
            (std::vector<std::string>{"QD", "ZY", "QZ", "YH", "HZ/ZH", "HY", "QZ", "YZ", "ZD"}));
  // Ten points give nine marks, as the shared one is drawn once.
  EXPECT_EQ(drawing.All("main-point").size(), 9u);
  ExpectLabelsApart(drawing);
}

TEST(Plan, CrowdedMainPointsMoveApart) {
  // A right-hand curve that turns hardly more than its spirals: its arc
  // is 1.2 m long, so HY, QZ and YH are 0.12 mm apart at 1:10000.
  const double turn = 5.8 * pi / 180;
  const Built built =
      Build({Record(PointKind::Centre, 0, 0), Record(PointKind::Intersection, 0, 1000, -1000, 100, 100),
             Record(PointKind::Centre, 1000 * std::sin(turn), 1000 + 1000 * std::cos(turn))});
  const CurveTable table = BuildCurveTable(built.loaded, built.elements);
  // The turn of 5.8 degrees is 0.1012 rad, and each spiral takes 100 / (2 * 1000) = 0.05 of it.
  // The 0.0012 rad left, times the radius of 1000 m, gives the arc.
  ASSERT_NEAR(*table.rows[1].arcLength, 1.2, 0.1);
  const PlanResult result = Plan(built, 10000);
  ASSERT_FALSE(result.error) << Describe(result.error);
  ExpectSound(result.svg);
  const Drawing drawing = Read(result.svg);
  // ZH to HZ all go on the inside of the curve, where texts 2 mm high cannot stand 0.12 mm apart:
  // the names are complete only if the labels were spread.
  EXPECT_EQ(LabelNames(drawing), (std::vector<std::string>{"QD", "ZH", "HY", "QZ", "YH", "HZ", "ZD"}));
  ExpectLabelsApart(drawing);
}

TEST(Plan, LongLinesKeepTheirTextsOnTheSheetAndApart) {
  struct Case {
    const char* what;
    Built built;
    // The scale's denominator; 0 leaves the choice to the drawing.
    std::int64_t scale;
    const char* shown;
    bool everyJdNamed;
  };
  const Case cases[] = {
      {"1,000 km, 30 corners", Zigzag(30, 32000, 8000, 3000, 300), 0, "1:5000000", true},
      {"69 km, 32 corners", Zigzag(32, 2100, 500, 1500, 100), 200000, "1:200000", true},
      {"1,000 km in 2 mm", Zigzag(30, 32000, 8000, 3000, 300), 500000000, "1:500000000", false},
      {"the example", Build(ReadBytes(ExamplePath())), 0, "1:75000", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PlanResult result = Plan(c.built, c.scale);
    ASSERT_FALSE(result.error) << Describe(result.error);
    ExpectSound(result.svg);
    const Drawing drawing = Read(result.svg);
    EXPECT_EQ(drawing.Texts("scale"), std::vector<std::string>{c.shown});
    ExpectTextsApartOnTheSheet(drawing);
    // The first and last points loaded are the ends of the line, not corners.
    const size_t corners = c.built.loaded.size() - 2;
    EXPECT_EQ(TableOf(drawing).names, JdNames(corners));
    EXPECT_EQ(TableOf(drawing).note, "");
    // The intersection points are named before the main points.
    if (c.everyJdNamed) {
      // A name that fits in none of its four places around the corner is dropped, which would
      // shorten this list.
      EXPECT_EQ(drawing.Texts("jd-label"), JdNames(corners));
    }
  }
}

TEST(Plan, LeadersAreShortAndDoNotCross) {
  // Two segments cross when the ends of each lie strictly on opposite sides of the other. For
  // (0,0)-(2,2) and (0,2)-(2,0) the sides are 4 and -4, then -4 and 4, so both products are
  // negative. A mere touch gives 0 and does not count.
  const auto cross = [](Xy a, Xy b, Xy c, Xy d) {
    const auto side = [](Xy p, Xy q, Xy r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
  };
  for (const auto& [built, scale] : {std::pair{Zigzag(32, 2100, 500, 1500, 100), std::int64_t{200000}},
                                     std::pair{Zigzag(30, 32000, 8000, 3000, 300), std::int64_t{0}}}) {
    const Drawing drawing = Read(Plan(built, scale).svg);
    std::vector<std::pair<Xy, Xy>> leaders;
    for (const char* cls : {"leader", "km-leader"})
      for (const Node* node : drawing.All(cls))
        leaders.push_back({{NumberOf(node->Attribute("x1")), NumberOf(node->Attribute("y1"))},
                           {NumberOf(node->Attribute("x2")), NumberOf(node->Attribute("y2"))}});
    // Keeps the checks below from passing on a drawing with hardly any leaders.
    ASSERT_GT(leaders.size(), 20u);
    for (size_t i = 0; i < leaders.size(); ++i) {
      // In millimetres on paper; a leader starts from 2.5 mm and lengthens as its text is moved
      // along the line.
      EXPECT_LT(Distance(leaders[i].first, leaders[i].second), 15.0);
      for (size_t j = i + 1; j < leaders.size(); ++j)
        EXPECT_FALSE(cross(leaders[i].first, leaders[i].second, leaders[j].first, leaders[j].second))
            << "leaders " << i << " and " << j;
    }
  }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/plan_test.h"

TEST(Plan, ExampleIsASoundSheet) {
  const PlanResult result = Plan(Example());
  ASSERT_FALSE(result.error) << Describe(result.error);
  ExpectSound(result.svg);
  const Drawing drawing = Read(result.svg);
  // 21 km by 16 km: too wide for 1:50000 (426 mm), on an A3 at 1:75000
  // (284 mm by 213 mm).
  EXPECT_EQ(drawing.Texts("scale"), std::vector<std::string>{"1:75000"});
  std::vector<std::string> names;
  for (int i = 1; i <= 10; ++i) names.push_back("JD" + std::to_string(i));
  EXPECT_EQ(drawing.Texts("jd-label"), names);
  EXPECT_EQ(drawing.All("jd").size(), 10u);
}

TEST(Plan, CentreLineFollowsTheAlignment) {
  // The drawn centre line and the alignment (its stations every metre)
  // lie within 5 µm of each other on the paper, both ways: the spirals
  // are laid on the exact clothoid, and are fine enough that no chord
  // shows. Where its pieces are long enough for the three decimals to
  // tell (0.4 mm: 0.1° at most), the line turns by less than 0.65° at any
  // vertex.
  struct Case {
    const char* what;
    const Built& built;
    std::int64_t scale;
  };
  const Case cases[] = {
      {"left curve with spirals at 1:10000", Curve(1), 10000},
      {"right curve with spirals at 1:20000", Curve(-1), 20000},
      {"the example at 1:100000", Example(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PlanResult result = Plan(c.built, c.scale);
    ASSERT_FALSE(result.error) << Describe(result.error);
    const Drawing drawing = Read(result.svg);
    const DrawnMap map = MapOf(drawing, c.built);
    const std::vector<Xy> drawn = Flattened(drawing.CentreLine());
    const CurveTable table = BuildCurveTable(c.built.loaded, c.built.elements);
    std::vector<Xy> stations;
    for (const StationRow& row : BuildStationTable(table, 1))
      stations.push_back(map(row.point));

    double worst = 0;
    CFollower onDrawn(drawn);
    for (const Xy& p : stations) worst = std::max(worst, onDrawn(p));
    EXPECT_LT(worst, 0.005) << "mm from a station to the drawn line";
    worst = 0;
    CFollower onAlignment(stations);
    for (size_t i = 1; i < drawn.size(); ++i)
      worst = std::max(worst,
                       onAlignment({(drawn[i - 1].x + drawn[i].x) / 2, (drawn[i - 1].y + drawn[i].y) / 2}));
    EXPECT_LT(worst, 0.005) << "mm from the middle of a drawn piece to the alignment";

    double sharpest = 0;
    for (size_t i = 2; i < drawn.size(); ++i) {
      const Xy a = drawn[i - 2], b = drawn[i - 1], p = drawn[i];
      if (Distance(a, b) < 0.4 || Distance(b, p) < 0.4) continue;
      const double u = std::atan2(b.y - a.y, b.x - a.x), v = std::atan2(p.y - b.y, p.x - b.x);
      sharpest = std::max(sharpest, std::fabs(std::remainder(v - u, 2 * pi)));
    }
    EXPECT_LT(sharpest * 180 / pi, 0.65) << "degrees at the sharpest vertex";
  }
}

TEST(Plan, ArcsSweepWithTheirTurn) {
  // The arc's centre, as an SVG viewer finds it from its ends, radius and
  // flags, is the curve's centre on the paper: north up, y flipped, so a
  // left-hand curve sweeps against SVG's positive sense and a right-hand
  // one with it.
  for (double sense : {1.0, -1.0}) {
    SCOPED_TRACE(sense > 0 ? "left" : "right");
    const Built& built = Curve(sense);
    const PlanResult result = Plan(built, 10000);
    ASSERT_FALSE(result.error) << Describe(result.error);
    const Drawing drawing = Read(result.svg);
    const DrawnMap map = MapOf(drawing, built);
    const CUnitCurve* curve = nullptr;
    for (const auto& element : built.elements)
      if (element->GetType() == UnitType::Curve) curve = static_cast<const CUnitCurve*>(element.get());
    ASSERT_NE(curve, nullptr);
    const Xy centre = map(curve->center());
    int arcs = 0;
    Xy at;
    for (const PathStep& step : drawing.CentreLine()) {
      if (step.command == 'A') {
        ++arcs;
        EXPECT_EQ(step.sweep, sense < 0);
        EXPECT_FALSE(step.large);
        EXPECT_NEAR(step.radius, 600 * map.k, 0.001);
        const Xy found = ArcCentre(at, step);
        EXPECT_NEAR(found.x, centre.x, 0.01);
        EXPECT_NEAR(found.y, centre.y, 0.01);
      }
      at = step.to;
    }
    EXPECT_GE(arcs, 1);
  }
}

TEST(Plan, ArcsOfMoreThanAQuarterTurnAreCut) {
  // A curve given by its centre that turns left by 270°, from heading
  // east to heading south: no single SVG arc, whose ends a viewer could
  // take for those of a smaller arc.
  const Built built = Build({Record(PointKind::Centre, -1000, -300), Record(PointKind::Centre, 0, 0, 300),
                             Record(PointKind::Centre, -300, -1000)});
  const PlanResult result = Plan(built);
  ASSERT_FALSE(result.error) << Describe(result.error);
  ExpectSound(result.svg);
  const Drawing drawing = Read(result.svg);
  const DrawnMap map = MapOf(drawing, built);
  const Xy centre = map(Point_2(0, 0));
  double turned = 0;
  Xy at;
  for (const PathStep& step : drawing.CentreLine()) {
    if (step.command == 'A') {
      const Xy c = ArcCentre(at, step);
      EXPECT_NEAR(c.x, centre.x, 0.01);
      EXPECT_NEAR(c.y, centre.y, 0.01);
      const double a = std::atan2(at.y - c.y, at.x - c.x), b = std::atan2(step.to.y - c.y, step.to.x - c.x);
      const double turn = std::fabs(std::remainder(b - a, 2 * pi));
      EXPECT_LE(turn, pi / 2 + 1e-6);
      turned += turn;
    }
    at = step.to;
  }
  const CurveTable table = BuildCurveTable(built.loaded, built.elements);
  EXPECT_NEAR(turned, *table.rows[1].arcLength / 300, 1e-4);
  EXPECT_NEAR(turned, 1.5 * pi, 1e-6);
}

TEST(Plan, KilometrePostsAndTicks) {
  // A straight due north: a post at every full kilometre from K0, a tick
  // at every other 100 m up to the end, each across the line at its
  // station. Where 100 m come closer than 1.5 mm on paper the ticks are
  // every 500 m, where those do too only the posts are drawn, and where
  // the posts do too nothing; the names are left out where 1 km is
  // shorter than 4 mm. No two marks, as the drawing has them, are closer
  // than 1.5 mm.
  struct Case {
    double length;
    std::int64_t scale;
    double tickStep;  // 0: no ticks
    size_t posts, ticks, names;
  };
  const Case cases[] = {
      {2000, 10000, 100, 3, 18, 3},        {2050, 10000, 100, 3, 18, 3},      {1999.9996, 10000, 100, 3, 18, 3},
      {1999.99, 10000, 100, 2, 18, 2},     {150, 10000, 100, 1, 1, 1},        {60, 10000, 100, 1, 0, 1},
      {12000, 50000, 100, 13, 108, 13},    {12000, 75000, 500, 13, 12, 13},   {20000, 150000, 500, 21, 20, 21},
      {20000, 200000, 500, 21, 20, 21},    {20000, 250000, 500, 21, 20, 21},  {20000, 500000, 0, 21, 0, 0},
      {20000, 1000000, 0, 0, 0, 0},        {20000, 5000000, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " m at 1:" << c.scale);
    const Built built = Build({Record(PointKind::Centre, 500, 0), Record(PointKind::Centre, 500, c.length)});
    const PlanResult result = Plan(built, c.scale);
    ASSERT_FALSE(result.error) << Describe(result.error);
    ExpectSound(result.svg);
    const Drawing drawing = Read(result.svg);
    const DrawnMap map = MapOf(drawing, built);
    std::vector<double> marks;  // on paper, from the start
    const auto stations = [&](const std::string& cls) {
      std::vector<double> found;
      for (const Node* line : drawing.All(cls)) {
        const double y1 = NumberOf(line->Attribute("y1")), y2 = NumberOf(line->Attribute("y2"));
        EXPECT_EQ(y1, y2) << "not across the line";
        marks.push_back(map.start.y - y1);
        found.push_back(std::round((map.start.y - y1) / map.k / 10) * 10);
      }
      return found;
    };
    std::vector<double> posts, ticks;
    for (size_t m = 0; 100.0 * m <= c.length + 0.0005; ++m) {
      if (m % 10 == 0 && c.posts > 0) {
        posts.push_back(100.0 * m);
      } else if (m % 10 != 0 && c.tickStep > 0 && std::fmod(100.0 * m, c.tickStep) == 0) {
        ticks.push_back(100.0 * m);
      }
    }
    EXPECT_EQ(stations("km-post"), posts);
    EXPECT_EQ(stations("tick"), ticks);
    EXPECT_EQ(posts.size(), c.posts);
    EXPECT_EQ(ticks.size(), c.ticks);
    EXPECT_EQ(drawing.All("km-label").size(), c.names);
    std::sort(marks.begin(), marks.end());
    for (size_t i = 1; i < marks.size(); ++i) EXPECT_GE(marks[i] - marks[i - 1], 1.5 - 0.002) << "mm apart";
  }
}

// A kilometre post's name stands by its post, nearer it than any other
// and moved along the line by at most half a kilometre, also at small
// scales where the main points of a curve crowd round it. Where it has no
// room so near, it is left out.
TEST(Plan, PostNamesStandByTheirPosts) {
  for (std::int64_t scale : {0, 200000}) {
    SCOPED_TRACE(testing::Message() << "1:" << scale);
    const PlanResult result = Plan(Example(), scale);
    ASSERT_FALSE(result.error) << Describe(result.error);
    const Drawing drawing = Read(result.svg);
    const double k = MapOf(drawing, Example()).k;
    // Where each post crosses the line: 1.5 mm along it from its inner end
    // of 4 mm.
    std::map<std::string, Xy> posts;
    for (const Node* post : drawing.All("km-post")) {
      const Xy a{NumberOf(post->Attribute("x1")), NumberOf(post->Attribute("y1"))};
      const Xy b{NumberOf(post->Attribute("x2")), NumberOf(post->Attribute("y2"))};
      posts["K" + std::to_string(posts.size())] = {a.x + 0.375 * (b.x - a.x), a.y + 0.375 * (b.y - a.y)};
    }
    const std::vector<const Node*> names = drawing.All("km-label");
    EXPECT_GE(names.size(), posts.size() / 2);
    for (const Node* name : names) {
      const Xy at{NumberOf(name->Attribute("x")), NumberOf(name->Attribute("y"))};
      ASSERT_EQ(posts.count(name->text), 1u) << name->text;
      const double own = Distance(at, posts[name->text]);
      // The leader, the gap and half the text's height across the line.
      EXPECT_LE(own, std::hypot(0.5 * 1000 * k, 4.0)) << name->text << " mm from its post";
      for (const auto& [other, p] : posts) {
        if (other != name->text) {
          EXPECT_LT(own, Distance(at, p)) << name->text << " nearer " << other;
        }
      }
    }
  }
}

// Posts in the numbering in force: the 长链 at DK16+010 repeats DK16, the
// 短链 from DK18+950 to DK19+050 skips DK19; each equation's text stands
// at its break, and the title block gives the stations of the ends.
TEST(Plan, PostsFollowTheNumbering) {
  const Built built = Build(ReadBytes(ExamplePath().parent_path() / "stations.txt"));
  const Drawing drawing = Read(Plan(built).svg);
  EXPECT_EQ(drawing.Texts("km-label"), (std::vector<std::string>{"DK13", "DK14", "DK15", "DK16", "DK16", "DK17",
                                                                 "DK18", "DK20", "DK21", "DK22"}));
  EXPECT_EQ(drawing.Texts("equation-label"),
            (std::vector<std::string>{"DK16+010.000=DK15+990.000", "DK18+950.000=DK19+050.000"}));
  EXPECT_EQ(drawing.All("equation").size(), 2u);
  EXPECT_NE(Plan(built).svg.find("DK12+345.678 ～ DK22+704.783"), std::string::npos);
}

TEST(Plan, ExampleHasAPostAtEveryKilometre) {
  const Built& built = Example();
  const PlanResult result = Plan(built);
  const Drawing drawing = Read(result.svg);
  const CurveTable table = BuildCurveTable(built.loaded, built.elements);
  ASSERT_GT(table.chain.length, 27000);
  ASSERT_LT(table.chain.length, 27200);
  std::vector<std::string> posts;
  for (int k = 0; k <= 27; ++k) posts.push_back("K" + std::to_string(k));
  EXPECT_EQ(drawing.Texts("km-label"), posts);
  EXPECT_EQ(drawing.All("km-post").size(), 28u);
  // At 1:75000 100 m are 1.3 mm: a tick every 500 m between the posts, and
  // no hundred-metre digits.
  EXPECT_EQ(drawing.All("tick").size(), 27u);
  EXPECT_TRUE(drawing.All("tick-label").empty());
}

TEST(Plan, TitleIsEscaped) {
  struct Case {
    std::string title;
    std::string shown;
  };
  const Case cases[] = {
      {"R&D <test> \"a\" 'b'.txt", "R&D <test> \"a\" 'b'.txt"},
      {"线路&\xff\x01.txt", "线路&\xEF\xBF\xBD.txt"},
  };
  for (const Case& c : cases) {
    const PlanResult result = Plan(Example(), 0, c.title);
    ASSERT_FALSE(result.error) << Describe(result.error);
    ExpectSound(result.svg);
    const Drawing drawing = Read(result.svg);
    EXPECT_EQ(drawing.Texts("title"), std::vector<std::string>{c.shown});
    ASSERT_GE(drawing.nodes.size(), 2u);
    EXPECT_EQ(drawing.nodes[1].name, "title");
    EXPECT_EQ(drawing.nodes[1].text, c.shown + " 线路平面图");
  }
  // A name too long for the title block keeps its end there, whole in the
  // document's title.
  const std::string name = std::string(200, 'a') + "&end.txt";
  const Drawing drawing = Read(Plan(Example(), 0, name).svg);
  const std::vector<std::string> shown = drawing.Texts("title");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("…", 0), 0u) << shown[0];
  EXPECT_LT(shown[0].size(), 80u);
  EXPECT_EQ(shown[0].substr(shown[0].size() - 8), "&end.txt");
  EXPECT_EQ(drawing.nodes[1].text, name + " 线路平面图");
}

TEST(Plan, ElementsThatDoNotBelongToTheRecords) {
  const Built& built = Curve(1);
  const Built other = Build({Record(PointKind::Centre, 0, 0), Record(PointKind::Centre, 0, 100)});
  const ElementList none;
  const CurveTable tables[] = {BuildCurveTable(built.loaded, other.elements),
                               BuildCurveTable(other.loaded, built.elements),
                               BuildCurveTable(built.loaded, none), CurveTable()};
  for (const CurveTable& table : tables) ExpectError(PlanSvg(PlanOptions(), table), Message::PlanMismatch, {});
}

TEST(Plan, LineAndLabelsKeepClearOfTheFurniture) {
  struct Case {
    const char* what;
    const char* points;
    const char* shown;
    std::vector<std::string> names, posts;
  };
  const Case cases[] = {
      // Centred at 1:1000, the end ran under the scale bar: the line moves
      // up and keeps its scale.
      {"a straight to the lower right", "QD 0 0\nZD 300 -225\n", "1:1000", {"QD", "ZD"}, {"K0"}},
      // A 10.35 km line with one wide curve, its start in the east and its
      // first tangent along the bottom of the drawing: centred at 1:25000
      // its first 1.5 km ran beside the title block and under the scale
      // bar. No place at 1:25000 has room for the title block below the
      // line: the next scale.
      {"a wide curve at the foot of the sheet",
       "QD 692283.276 399322.314\nJD 685915.951 399097.354 6500 110\nZD 685110.497 405255.801\n",
       "1:50000",
       {"QD", "ZH", "HY", "QZ", "YH", "HZ", "ZD"},
       {"K0", "K1", "K5", "K10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PlanResult result = Plan(Build(c.points));
    ASSERT_FALSE(result.error) << Describe(result.error);
    ExpectSound(result.svg);
    const Drawing drawing = Read(result.svg);
    EXPECT_EQ(drawing.Texts("scale"), std::vector<std::string>{c.shown});
    ExpectClearOfFurniture(drawing);
    ExpectTextsApartOnTheSheet(drawing);
    const std::vector<std::string> names = LabelNames(drawing), posts = drawing.Texts("km-label");
    for (const std::string& name : c.names)
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    for (const std::string& post : c.posts)
      EXPECT_NE(std::find(posts.begin(), posts.end(), post), posts.end()) << post;
  }
  // At a scale asked for, a line with no clear place stays centred there,
  // and its labels keep clear of the furniture's texts.
  const Drawing asked = Read(Plan(Build(cases[1].points), 25000).svg);
  EXPECT_EQ(asked.Texts("scale"), std::vector<std::string>{"1:25000"});
  ExpectTextsApartOnTheSheet(asked);
}

TEST(Plan, ExamplesKeepClearOfTheFurniture) {
  const std::filesystem::path root = ExamplePath().parent_path().parent_path();
  std::vector<std::filesystem::path> inputs{ExamplePath(), root / "tests" / "plan_long_line.txt"};
  for (const auto& entry : std::filesystem::directory_iterator(root / "tests" / "golden"))
    if (entry.path().extension() == ".txt") inputs.push_back(entry.path());
  for (const std::filesystem::path& input : inputs) {
    SCOPED_TRACE(input.filename().string());
    const PlanResult result = Plan(Build(ReadBytes(input)));
    ASSERT_FALSE(result.error) << Describe(result.error);
    ExpectClearOfFurniture(Read(result.svg));
  }
}

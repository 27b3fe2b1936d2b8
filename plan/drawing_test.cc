// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/drawing.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/elements.h"
#include "output/format.h"
#include "tables/curve_table.h"
#include "tables/station_table.h"
#include "tests/fixtures.h"

namespace {

// An alignment as the generation run builds it, with its curve table; held
// in one place, since the table points into the element chain.
struct Drawn {
  Built built;
  CurveTable table;
};

std::unique_ptr<Drawn> WithTable(const std::string& text) {
  auto drawn = std::make_unique<Drawn>();
  drawn->built = Build(text);
  drawn->table = BuildCurveTable(drawn->built.loaded, drawn->built.elements, drawn->built.numbering);
  return drawn;
}

// A curve to the right with unequal spirals, one to the left without
// spirals, a tight one to the left with spirals: 3.2 km.
const char kFixture[] =
    "QD 500000 3000000\n"
    "JD 500900 3000400 800 120 90\n"
    "JD 501500 3001400 -1500\n"
    "JD 502300 3001700 -300 60 60\n"
    "ZD 503000 3001500\n";

// One entity as read back from the text: its type and its group values
// (a code that repeats, like a polyline's vertices, keeps every value).
struct Entity {
  std::string type;
  std::multimap<int, std::string> groups;
  std::string Get(int code) const {
    auto it = groups.find(code);
    return it == groups.end() ? std::string() : it->second;
  }
  double Real(int code) const { return std::stod(Get(code)); }
  std::vector<double> Reals(int code) const {
    std::vector<double> values;
    auto [from, to] = groups.equal_range(code);
    for (auto it = from; it != to; ++it) values.push_back(std::stod(it->second));
    return values;
  }
};

std::vector<Entity> Entities(const std::string& dxf) {
  std::istringstream in(dxf);
  std::string code, value;
  std::vector<Entity> entities;
  bool inside = false;
  while (std::getline(in, code) && std::getline(in, value)) {
    const int c = std::stoi(code);
    if (c == 2 && value == "ENTITIES") inside = true;
    if (!inside) continue;
    if (c == 0) {
      if (value == "ENDSEC") break;
      entities.push_back({value, {}});
    } else if (!entities.empty()) {
      entities.back().groups.emplace(c, value);
    }
  }
  return entities;
}

std::string Layer(std::string_view utf8) {
  for (const DrawingLayer& layer : kDrawingLayers) {
    if (layer.name == utf8) return std::string(layer.gbk);
  }
  ADD_FAILURE() << "no layer " << utf8;
  return {};
}

std::vector<Entity> OnLayer(const std::vector<Entity>& all, std::string_view type, std::string_view layer) {
  std::vector<Entity> chosen;
  for (const Entity& e : all) {
    if (e.type == type && e.Get(8) == Layer(layer)) chosen.push_back(e);
  }
  return chosen;
}

double Distance(const Point_2& p, double x, double y) { return std::hypot(p.x() - x, p.y() - y); }

// The nearest distance of p from a polyline.
double FromPolyline(const Point_2& p, const std::vector<double>& xs, const std::vector<double>& ys) {
  double best = HUGE_VAL;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    const double dx = xs[i + 1] - xs[i], dy = ys[i + 1] - ys[i];
    double t = ((p.x() - xs[i]) * dx + (p.y() - ys[i]) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, Distance(p, xs[i] + t * dx, ys[i] + t * dy));
  }
  return best;
}

std::vector<const CUnitCurve*> Curves(const CurveTable& table) {
  std::vector<const CUnitCurve*> curves;
  for (const auto& c : table.chain.curves) {
    if (c.curve) curves.push_back(c.curve);
  }
  return curves;
}

TEST(DrawingLayers, GbkNamesAreTheNamesInGbk) {
  for (const DrawingLayer& layer : kDrawingLayers) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string in(layer.name), out(16, '\0');
    char* from = in.data();
    char* to = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    ASSERT_NE(iconv(cd, &from, &inLeft, &to, &outLeft), static_cast<size_t>(-1));
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    EXPECT_EQ(out, layer.gbk) << layer.name;
  }
}

TEST(Drawing, CentreLineIsTheElements) {
  const auto built = WithTable(kFixture);
  const DrawingResult drawing = DrawingDxf(built->table, 0);
  ASSERT_FALSE(drawing.error);
  const std::vector<Entity> all = Entities(drawing.dxf);

  const std::vector<Entity> lines = OnLayer(all, "LINE", "中线");
  ASSERT_EQ(lines.size(), built->table.chain.lines.size());
  for (size_t k = 0; k < lines.size(); ++k) {
    const CUnitLine& line = *built->table.chain.lines[k];
    EXPECT_LT(Distance(line.source(), lines[k].Real(10), lines[k].Real(20)), 1e-9) << k;
    EXPECT_LT(Distance(line.target(), lines[k].Real(11), lines[k].Real(21)), 1e-9) << k;
  }

  // Arcs counterclockwise from the first angle to the second: the arc of a
  // right-hand curve runs from its exit to its entry.
  const std::vector<const CUnitCurve*> curves = Curves(built->table);
  const std::vector<Entity> arcs = OnLayer(all, "ARC", "中线");
  ASSERT_EQ(arcs.size(), curves.size());
  for (size_t i = 0; i < arcs.size(); ++i) {
    const CUnitCurve& c = *curves[i];
    const double r = arcs[i].Real(40), cx = arcs[i].Real(10), cy = arcs[i].Real(20);
    EXPECT_NEAR(r, c.Radius(), 1e-9);
    EXPECT_LT(Distance(c.center(), cx, cy), 1e-9);
    const double a1 = arcs[i].Real(50) * pi / 180, a2 = arcs[i].Real(51) * pi / 180;
    const Point_2 first = c.Sense() > 0 ? c.GetEntryPoint() : c.GetExitPoint();
    const Point_2 second = c.Sense() > 0 ? c.GetExitPoint() : c.GetEntryPoint();
    EXPECT_LT(Distance(first, cx + r * std::cos(a1), cy + r * std::sin(a1)), 1e-6) << i;
    EXPECT_LT(Distance(second, cx + r * std::cos(a2), cy + r * std::sin(a2)), 1e-6) << i;
    double sweep = std::fmod(a2 - a1 + 4 * pi, 2 * pi);
    EXPECT_NEAR(sweep * r, c.GetArcLength(), 1e-6) << i;
  }

  // Each spiral's polyline: its ends on the exact clothoid's ends, and the
  // clothoid nowhere more than the tolerance from it.
  const std::vector<Entity> spirals = OnLayer(all, "LWPOLYLINE", "中线");
  ASSERT_EQ(spirals.size(), 4u);
  size_t s = 0;
  for (const CUnitCurve* c : curves) {
    for (const Side side : {Side::Entry, Side::Exit}) {
      const double length = c->SpiralLength(side);
      if (length == 0) continue;
      auto exact = [&](double d) { return c->OnSpiral(side, d).point; };
      const std::vector<double> xs = spirals[s].Reals(10), ys = spirals[s].Reals(20);
      ASSERT_GE(xs.size(), 2u);
      const bool entry = side == Side::Entry;
      const Point_2 start = exact(entry ? 0 : length), end = exact(entry ? length : 0);
      EXPECT_LT(Distance(start, xs.front(), ys.front()), 1e-9);
      EXPECT_LT(Distance(end, xs.back(), ys.back()), 1e-9);
      double worst = 0;
      for (int j = 0; j <= 4000; ++j) worst = std::max(worst, FromPolyline(exact(length * j / 4000), xs, ys));
      EXPECT_LT(worst, kSpiralTolerance) << "spiral " << s;
      ++s;
    }
  }
}

// Regression: both spirals of a curve were written before its arc. Each
// piece of the centre line begins where the one before it ends (a spiral
// on the exact clothoid may miss the arc by its closure gap).
TEST(Drawing, CentreLineRunsInTheOrderOfTravel) {
  const auto built = WithTable(kFixture);
  const std::vector<Entity> all = Entities(DrawingDxf(built->table, 0).dxf);
  struct Ends {
    double x0, y0, x1, y1;
  };
  std::vector<Ends> pieces;
  for (const Entity& e : all) {
    if (e.Get(8) != Layer("中线")) continue;
    if (e.type == "LINE") {
      pieces.push_back({e.Real(10), e.Real(20), e.Real(11), e.Real(21)});
    } else if (e.type == "LWPOLYLINE") {
      const std::vector<double> xs = e.Reals(10), ys = e.Reals(20);
      pieces.push_back({xs.front(), ys.front(), xs.back(), ys.back()});
    } else if (e.type == "ARC") {
      const double r = e.Real(40), a1 = e.Real(50) * pi / 180, a2 = e.Real(51) * pi / 180;
      Ends arc{e.Real(10) + r * std::cos(a1), e.Real(20) + r * std::sin(a1), e.Real(10) + r * std::cos(a2),
               e.Real(20) + r * std::sin(a2)};
      // Counterclockwise in the file: a right-hand curve is travelled from
      // its second end.
      if (!pieces.empty() && std::hypot(arc.x1 - pieces.back().x1, arc.y1 - pieces.back().y1) <
                                 std::hypot(arc.x0 - pieces.back().x1, arc.y0 - pieces.back().y1)) {
        arc = {arc.x1, arc.y1, arc.x0, arc.y0};
      }
      pieces.push_back(arc);
    }
  }
  ASSERT_EQ(pieces.size(), 4u + 3u + 4u);  // lines, arcs, spirals
  EXPECT_LT(std::hypot(pieces.front().x0 - 500000, pieces.front().y0 - 3000000), 1e-9);
  EXPECT_LT(std::hypot(pieces.back().x1 - 503000, pieces.back().y1 - 3001500), 1e-9);
  for (size_t i = 1; i < pieces.size(); ++i) {
    EXPECT_LT(std::hypot(pieces[i].x0 - pieces[i - 1].x1, pieces[i].y0 - pieces[i - 1].y1), kClosureTolerance)
        << "piece " << i << " does not start where piece " << i - 1 << " ends";
  }
}

TEST(Drawing, MainPointLabelsStandOnTheCurvesInside) {
  const auto built = WithTable(kFixture);
  const std::vector<Entity> all = Entities(DrawingDxf(built->table, 0).dxf);
  const std::vector<Entity> texts = OnLayer(all, "TEXT", "主点");
  // ZH HY QZ YH HZ, ZY QZ YZ, ZH HY QZ YH HZ.
  ASSERT_EQ(texts.size(), 13u);
  const std::vector<const CUnitCurve*> curves = Curves(built->table);
  const MainStations first = built->table.rows[1].mainStations.value();
  EXPECT_EQ(texts[0].Get(1), "ZH " + StationText(first.zh));
  EXPECT_EQ(texts[4].Get(1), "HZ " + StationText(first.hz));
  EXPECT_EQ(texts[5].Get(1).substr(0, 3), "ZY ");
  EXPECT_EQ(texts[7].Get(1).substr(0, 3), "YZ ");
  const std::vector<Entity> ticks = OnLayer(all, "LINE", "主点");
  ASSERT_EQ(ticks.size(), texts.size());
  const size_t curveOf[] = {0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 2};
  for (size_t i = 0; i < texts.size(); ++i) {
    const Point_2 centre = curves[curveOf[i]]->center();
    const double onLine = Distance(centre, ticks[i].Real(10), ticks[i].Real(20));
    const double inside = Distance(centre, ticks[i].Real(11), ticks[i].Real(21));
    const double label = Distance(centre, texts[i].Real(10), texts[i].Real(20));
    EXPECT_LT(inside, onLine) << texts[i].Get(1);
    EXPECT_LT(label, inside) << texts[i].Get(1);
    // Read from left to right.
    const double angle = texts[i].Real(50);
    EXPECT_TRUE(angle <= 90 || angle >= 270) << texts[i].Get(1) << " at " << angle;
  }
}

// Every main point's tick crosses the line at the point the station table
// gives for its name and station: QZ too, which lies at ZH + L/2 and so
// off the arc's angular middle when the spirals differ (by 80 m here).
TEST(Drawing, MainPointTicksCrossTheLineAtTheStationTablesPoints) {
  for (const char* input : {kFixture, "QD 0 0\nJD 0 1000 500 200 40\nZD 800 1600\n"}) {
    SCOPED_TRACE(input);
    const auto built = WithTable(input);
    const std::vector<Entity> all = Entities(DrawingDxf(built->table, 0).dxf);
    const std::vector<Entity> texts = OnLayer(all, "TEXT", "主点");
    const std::vector<Entity> ticks = OnLayer(all, "LINE", "主点");
    ASSERT_EQ(ticks.size(), texts.size());
    const std::vector<StationRow> rows = BuildStationTable(built->table, 0);
    size_t qz = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
      const std::string label = texts[i].Get(1);
      const std::string name = label.substr(0, label.find(' ')), station = label.substr(label.find(' ') + 1);
      const auto row = std::find_if(rows.begin(), rows.end(), [&](const StationRow& r) {
        return StationText(r.station) == station && ("/" + r.name + "/").find("/" + name + "/") != std::string::npos;
      });
      ASSERT_NE(row, rows.end()) << label;
      // The tick runs from 0.2 label heights outside the line to 1.2 inside.
      const double x0 = ticks[i].Real(10), y0 = ticks[i].Real(20), x1 = ticks[i].Real(11), y1 = ticks[i].Real(21);
      EXPECT_LT(Distance(row->point, x0 + (x1 - x0) / 7, y0 + (y1 - y0) / 7), 1e-6) << label;
      qz += name == "QZ";
    }
    EXPECT_GT(qz, 0u);
  }
}

TEST(Drawing, KilometrePostsAndHundredMetreTicks) {
  const auto built = WithTable(kFixture);
  const double length = built->table.chain.length;
  const std::vector<Entity> all = Entities(DrawingDxf(built->table, 0).dxf);
  std::vector<std::string> posts;
  for (const Entity& e : OnLayer(all, "TEXT", "里程")) posts.push_back(e.Get(1));
  std::vector<std::string> expected;
  for (int k = 1; k * 1000 <= length; ++k) expected.push_back(Format("K%d", {k}));
  EXPECT_EQ(posts, expected);
  EXPECT_EQ(OnLayer(all, "LINE", "里程").size(), static_cast<size_t>(std::floor(length / 100)));
}

// Posts and ticks at the multiples of 100 m in the numbering in force, a
// long tick with its text at each equation, in the order along the line.
TEST(Drawing, PostsAndTicksFollowTheNumbering) {
  const auto built = WithTable(ReadBytes(ExamplePath().parent_path() / "stations.txt"));
  const std::vector<Entity> all = Entities(DrawingDxf(built->table, 0).dxf);
  std::vector<std::string> texts;
  for (const Entity& e : OnLayer(all, "TEXT", "里程")) texts.push_back(e.Get(1));
  EXPECT_EQ(texts, (std::vector<std::string>{"DK13", "DK14", "DK15", "DK16", "DK16+010.000=DK15+990.000", "DK16",
                                             "DK17", "DK18", "DK18+950.000=DK19+050.000", "DK20", "DK21", "DK22"}));
  size_t ticks = 0;
  for (const StationRow& row : BuildStationTable(built->table, 100)) {
    const double value = built->table.numbering.At(row.station).value;
    ticks += row.equation || (row.station > 0 && std::fabs(value - 100 * std::round(value / 100)) <= kCoincidence);
  }
  EXPECT_EQ(ticks, 37u + 30u + 37u + 2u);  // DK12+400 to DK16+000, DK16 to DK18+900, DK19+100 to DK22+700
  EXPECT_EQ(OnLayer(all, "LINE", "里程").size(), ticks);
}

TEST(Drawing, IntersectionPointsAndTangentPolygon) {
  const auto built = WithTable(kFixture);
  const std::vector<Entity> all = Entities(DrawingDxf(built->table, 0).dxf);
  const std::vector<Entity> polygon = OnLayer(all, "LWPOLYLINE", "切线");
  ASSERT_EQ(polygon.size(), 1u);
  EXPECT_EQ(polygon[0].Reals(10), (std::vector<double>{500000, 500900, 501500, 502300, 503000}));
  EXPECT_EQ(polygon[0].Reals(20), (std::vector<double>{3000000, 3000400, 3001400, 3001700, 3001500}));
  std::vector<std::string> names;
  for (const Entity& e : OnLayer(all, "TEXT", "交点")) names.push_back(e.Get(1));
  EXPECT_EQ(names, (std::vector<std::string>{"JD1", "JD2", "JD3"}));
  EXPECT_EQ(OnLayer(all, "CIRCLE", "交点").size(), 3u);
}

TEST(Drawing, HeaderCarriesUnitsCodePageAndTheTimeStamp) {
  const auto built = WithTable(kFixture);
  const std::string dxf = DrawingDxf(built->table, 1700000000).dxf;
  EXPECT_NE(dxf.find("  9\n$DWGCODEPAGE\n  3\nANSI_936\n"), std::string::npos);
  EXPECT_NE(dxf.find("  9\n$INSUNITS\n 70\n6\n"), std::string::npos);
  // 1700000000 s after 1970-01-01 00:00 (Julian date 2440587.5).
  EXPECT_NE(dxf.find("  9\n$TDCREATE\n 40\n2460263.4259259"), std::string::npos);
  EXPECT_EQ(dxf, DrawingDxf(built->table, 1700000000).dxf);
  EXPECT_EQ(dxf.substr(dxf.size() - 8), "  0\nEOF\n");
}

// The text goes out as it is made, in pieces of whole lines of about the
// size asked for, and stops at the first write that fails.
TEST(Drawing, StreamedInPiecesOfWholeLines) {
  const auto built = WithTable(kFixture);
  const std::string whole = DrawingDxf(built->table, 0).dxf;
  std::string joined;
  size_t pieces = 0;
  EXPECT_TRUE(StreamDrawingDxf(built->table, 0, 4096, [&](std::string_view piece) {
    EXPECT_EQ(piece.back(), '\n');
    EXPECT_LT(piece.size(), 4096u + 1024);
    joined += piece;
    ++pieces;
    return true;
  }));
  EXPECT_EQ(joined, whole);
  EXPECT_GT(pieces, whole.size() / 4096 - 1);

  size_t calls = 0;
  EXPECT_FALSE(StreamDrawingDxf(built->table, 0, 4096, [&](std::string_view) {
    ++calls;
    return false;
  }));
  EXPECT_EQ(calls, 1u);
  // A table without a drawing writes nothing.
  CurveTable mismatched = built->table;
  mismatched.error = Error{Message::TableMismatch, 0, 0, {}, {}};
  EXPECT_FALSE(StreamDrawingDxf(mismatched, 0, 1, [&](std::string_view) {
    ++calls;
    return true;
  }));
  EXPECT_EQ(calls, 1u);
}

TEST(Drawing, Errors) {
  const auto built = WithTable(kFixture);
  CurveTable mismatched = built->table;
  mismatched.error = Error{Message::TableMismatch, 0, 0, {}, {}};
  const DrawingResult a = DrawingDxf(mismatched, 0);
  EXPECT_TRUE(IsError(a.error, Message::DrawingMismatch, {}));
  EXPECT_TRUE(a.dxf.empty());

  const DrawingResult b = DrawingDxf(CurveTable{}, 0);
  EXPECT_TRUE(IsError(b.error, Message::NoElements, {}));
  EXPECT_TRUE(b.dxf.empty());

  // Too long to draw: an error at once, not ticks without end.
  const auto far = WithTable("QD 0 0\nZD 2e7 0\n");
  const DrawingResult c = DrawingDxf(far->table, 0);
  EXPECT_TRUE(IsError(c.error, Message::DrawingTooLong, {"10000"}));
  EXPECT_TRUE(c.dxf.empty());
  EXPECT_FALSE(DrawingDxf(WithTable("QD 0 0\nZD 1e7 0\n")->table, 0).error);
}

}  // namespace

#include "plan/plan.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/elements.h"
#include "model/reader.h"
#include "tables/tables.h"
#include "tests/records_fixture.h"
#include "tests/xml_support.h"
#include "geometry/fitting.h"
#include "geometry/tangents.h"

namespace {

const std::filesystem::path kHere = std::filesystem::path(__FILE__).parent_path();

constexpr double kSheetWidth = 420, kSheetHeight = 297;

// ---- Alignments ----

// An alignment as the generation run builds it: the records as read and
// the element chain.
struct Built {
  std::vector<IntersectionPoint> loaded;
  ElementList elements;
};

Built Build(const std::vector<IntersectionPoint>& records) {
  Built built;
  built.loaded = records;
  std::vector<IntersectionPoint> fitted = records;
  const bool ok = !FitCurves(fitted) && !BuildElements(fitted, built.elements);
  EXPECT_TRUE(ok) << "the fixture has no geometric solution";
  return built;
}

// The records of an intersection-point file's text, as the reader gives them.
Built Build(const std::string& text) {
  std::vector<IntersectionPoint> records;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (IsBlankLine(line)) continue;
    IntersectionPoint record;
    ParseLine(record, line);
    records.push_back(record);
  }
  return Build(records);
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path.string();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The example of the repository: a 27 km line with ten curves.
const Built& Example() {
  static const Built built = [] {
    std::error_code error;
    std::filesystem::path tables = std::filesystem::canonical(kHere, error);
    if (error) tables = kHere;
    return Build(FileText(tables.parent_path() / "examples" / "alignment.txt"));
  }();
  return built;
}

// A right-hand curve (sense -1) or its mirror image: start (0, 0), a
// corner at (0, 1000) turning 40°, R 600, spirals 120 and 80.
std::vector<IntersectionPoint> Worked(double sense) {
  const double a = 40 * pi / 180;
  return {Record(PointKind::Centre, 0, 0), Record(PointKind::Intersection, 0, 1000, sense * 600, 120, 80),
          Record(PointKind::Centre, -sense * 1000 * std::sin(a), 1000 + 1000 * std::cos(a))};
}

const Built& Curve(double sense) {
  static const Built left = Build(Worked(1)), right = Build(Worked(-1));
  return sense > 0 ? left : right;
}

PlanResult Plan(const Built& built, std::int64_t scale = 0, const std::string& title = "plan.txt") {
  PlanOptions options;
  options.title = title;
  options.scale = scale;
  return PlanSvg(options, BuildCurveTable(built.loaded, built.elements));
}

// An error as its message number and args, for the failure messages.
std::string Describe(const std::optional<Error>& error) {
  if (!error) return "no error";
  std::string text = "message " + std::to_string(error->message);
  for (const std::string& arg : error->args) text += " \"" + arg + "\"";
  return text;
}

// ---- Reading the drawing back ----


// Paper coordinates.
struct Xy {
  double x = 0, y = 0;
};
double Distance(Xy a, Xy b) { return std::hypot(a.x - b.x, a.y - b.y); }

// One element of the drawing: its name, attributes and text.
struct Node {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;
  std::string Attribute(const std::string& key) const {
    const auto found = attributes.find(key);
    return found == attributes.end() ? std::string() : found->second;
  }
  std::string Class() const { return Attribute("class"); }
};

// A number as the drawing writes it: three decimals, no exponent, never
// a negative zero.
bool IsPaperNumber(std::string_view t) {
  size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
  const size_t digits = i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  if (i == digits || i + 4 != t.size() || t[i] != '.') return false;
  for (size_t j = i + 1; j < t.size(); ++j)
    if (t[j] < '0' || t[j] > '9') return false;
  return t != "-0.000";
}

double NumberOf(std::string_view t) {
  EXPECT_TRUE(IsPaperNumber(t)) << "number \"" << t << "\"";
  double value = std::nan("");
  std::from_chars(t.data(), t.data() + t.size(), value);
  return value;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// A path of the drawing: "M x y", "L x y" and "A r r 0 large sweep x y".
struct PathStep {
  char command;
  Xy to;
  double radius = 0;
  bool large = false, sweep = false;
};

std::vector<PathStep> PathSteps(const std::string& d) {
  std::vector<PathStep> steps;
  const std::vector<std::string> words = Words(d);
  for (size_t i = 0; i < words.size();) {
    const std::string& command = words[i];
    const size_t operands = command == "A" ? 7 : command == "M" || command == "L" ? 2 : 0;
    if (command == "Z") {
      ++i;
      continue;
    }
    if (operands == 0 || i + operands >= words.size()) {
      ADD_FAILURE() << "path command \"" << command << "\"";
      break;
    }
    PathStep step;
    step.command = command[0];
    if (command == "A") {
      step.radius = NumberOf(words[i + 1]);
      EXPECT_EQ(NumberOf(words[i + 2]), step.radius);
      EXPECT_EQ(words[i + 3], "0");
      EXPECT_TRUE(words[i + 4] == "0" || words[i + 4] == "1");
      EXPECT_TRUE(words[i + 5] == "0" || words[i + 5] == "1");
      step.large = words[i + 4] == "1";
      step.sweep = words[i + 5] == "1";
    }
    step.to = {NumberOf(words[i + operands - 1]), NumberOf(words[i + operands])};
    steps.push_back(step);
    i += operands + 1;
  }
  return steps;
}

// The centre of an SVG arc from a to b (the endpoint-to-centre conversion
// of the SVG implementation notes, without rotation).
Xy ArcCentre(Xy a, const PathStep& arc) {
  const Xy h{(a.x - arc.to.x) / 2, (a.y - arc.to.y) / 2};
  const double h2 = h.x * h.x + h.y * h.y;
  const double r2 = arc.radius * arc.radius;
  const double factor = std::sqrt(std::max(0.0, (r2 - h2) / h2)) * (arc.large != arc.sweep ? 1 : -1);
  return {factor * h.y + (a.x + arc.to.x) / 2, -factor * h.x + (a.y + arc.to.y) / 2};
}

// The path as a polyline, arcs cut into pieces of at most 0.05°.
std::vector<Xy> Flattened(const std::vector<PathStep>& steps) {
  std::vector<Xy> points;
  for (const PathStep& step : steps) {
    if (step.command == 'A' && !points.empty()) {
      const Xy a = points.back();
      const Xy c = ArcCentre(a, step);
      const double from = std::atan2(a.y - c.y, a.x - c.x);
      double turn = std::atan2(step.to.y - c.y, step.to.x - c.x) - from;
      // The sweep flag says which way round: 1 toward growing angles.
      if (step.sweep && turn < 0) turn += 2 * pi;
      if (!step.sweep && turn > 0) turn -= 2 * pi;
      const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(turn) / (0.05 * pi / 180))));
      const double r = Distance(a, c);
      for (int j = 1; j < n; ++j) {
        const double t = from + turn * j / n;
        points.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
      }
    }
    points.push_back(step.to);
  }
  return points;
}

double DistanceToSegment(Xy p, Xy a, Xy b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
  return Distance(p, {a.x + t * dx, a.y + t * dy});
}

// How far points, taken in order along a line, lie from that line: each
// is looked for near where the one before it was found.
class Follower {
 public:
  explicit Follower(const std::vector<Xy>& line) : line_(line) {}
  double operator()(Xy p) {
    double best = INFINITY;
    const size_t from = hint_ > 100 ? hint_ - 100 : 0;
    for (size_t i = std::max<size_t>(from, 1); i < line_.size() && i < hint_ + 2000; ++i) {
      const double d = DistanceToSegment(p, line_[i - 1], line_[i]);
      if (d < best) {
        best = d;
        hint_ = i;
      }
    }
    return best;
  }

 private:
  const std::vector<Xy>& line_;
  size_t hint_ = 0;
};

// The drawing read back: every element in document order, and what the
// checks found wrong with its form.
struct Drawing {
  bool wellFormed = false;
  std::string errors;
  std::string rootNamespace;
  std::vector<Node> nodes;

  std::vector<const Node*> All(const std::string& cls) const {
    std::vector<const Node*> found;
    for (const Node& node : nodes)
      if (node.Class() == cls) found.push_back(&node);
    return found;
  }
  const Node* Id(const std::string& id) const {
    for (const Node& node : nodes)
      if (node.Attribute("id") == id) return &node;
    return nullptr;
  }
  std::vector<std::string> Texts(const std::string& cls) const {
    std::vector<std::string> texts;
    for (const Node* node : All(cls)) texts.push_back(node->text);
    return texts;
  }
  std::vector<PathStep> CentreLine() const {
    const Node* path = Id("centre-line");
    EXPECT_NE(path, nullptr);
    return path ? PathSteps(path->Attribute("d")) : std::vector<PathStep>();
  }
};

void Collect(xmlNode* node, Drawing& drawing) {
  for (; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    Node read;
    read.name = reinterpret_cast<const char*>(node->name);
    for (xmlAttr* a = node->properties; a; a = a->next) {
      xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
      read.attributes[reinterpret_cast<const char*>(a->name)] =
          value ? reinterpret_cast<const char*>(value) : "";
      xmlFree(value);
    }
    if (read.name == "text" || read.name == "title") {
      xmlChar* content = xmlNodeGetContent(node);
      read.text = content ? reinterpret_cast<const char*>(content) : "";
      xmlFree(content);
    }
    drawing.nodes.push_back(read);
    Collect(node->children, drawing);
  }
}

Drawing Read(const std::string& svg) {
  Drawing drawing;
  XmlErrors errors;
  XmlDoc doc(
      xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "plan.svg", nullptr, XML_PARSE_NONET));
  drawing.errors = errors.text;
  drawing.wellFormed = doc != nullptr;
  if (!doc) return drawing;
  xmlNode* root = xmlDocGetRootElement(doc.get());
  if (root && root->ns && root->ns->href)
    drawing.rootNamespace = reinterpret_cast<const char*>(root->ns->href);
  Collect(root, drawing);
  return drawing;
}

// Checks the whole drawing: an A3 sheet in millimetres, every number in
// the drawing's form and every point on the sheet, texts upright.
void ExpectSound(const std::string& svg) {
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
  EXPECT_EQ(svg.find("-0.000"), std::string::npos);
  EXPECT_EQ(svg.find('\r'), std::string::npos);
  const Drawing drawing = Read(svg);
  ASSERT_TRUE(drawing.wellFormed) << drawing.errors;
  ASSERT_FALSE(drawing.nodes.empty());
  const Node& root = drawing.nodes.front();
  EXPECT_EQ(root.name, "svg");
  EXPECT_EQ(drawing.rootNamespace, "http://www.w3.org/2000/svg");
  EXPECT_EQ(root.Attribute("width"), "420mm");
  EXPECT_EQ(root.Attribute("height"), "297mm");
  EXPECT_EQ(root.Attribute("viewBox"), "0 0 420 297");

  const auto onSheet = [](Xy p, const std::string& where) {
    EXPECT_TRUE(p.x >= 0 && p.x <= kSheetWidth && p.y >= 0 && p.y <= kSheetHeight)
        << where << " at " << p.x << " " << p.y;
  };
  for (size_t i = 1; i < drawing.nodes.size(); ++i) {
    const Node& node = drawing.nodes[i];
    const std::string where = node.name + " " + node.Class() + " " + node.Attribute("id");
    const std::pair<const char*, const char*> points[] = {
        {"x", "y"}, {"x1", "y1"}, {"x2", "y2"}, {"cx", "cy"}};
    for (const auto& [x, y] : points) {
      if (!node.attributes.count(x) && !node.attributes.count(y)) continue;
      onSheet({NumberOf(node.Attribute(x)), NumberOf(node.Attribute(y))}, where);
    }
    for (const char* length : {"width", "height", "r", "font-size"}) {
      if (node.attributes.count(length)) {
        EXPECT_GE(NumberOf(node.Attribute(length)), 0) << where;
      }
    }
    if (node.name == "rect")
      onSheet({NumberOf(node.Attribute("x")) + NumberOf(node.Attribute("width")),
               NumberOf(node.Attribute("y")) + NumberOf(node.Attribute("height"))},
              where);
    if (node.attributes.count("d"))
      for (const PathStep& step : PathSteps(node.Attribute("d"))) onSheet(step.to, where);
    if (node.attributes.count("transform")) {
      // rotate(angle x y) about the text's own point, upright: reading
      // left to right, or upward when it stands.
      std::string transform = node.Attribute("transform");
      ASSERT_EQ(transform.rfind("rotate(", 0), 0u) << transform;
      ASSERT_EQ(transform.back(), ')');
      const std::vector<std::string> words = Words(transform.substr(7, transform.size() - 8));
      ASSERT_EQ(words.size(), 3u) << transform;
      const double angle = NumberOf(words[0]);
      EXPECT_TRUE(angle >= -90 && angle < 90) << where << " turned " << angle;
      EXPECT_EQ(words[1], node.Attribute("x"));
      EXPECT_EQ(words[2], node.Attribute("y"));
    }
  }
}

// The paper point of a survey point, from where the centre line begins
// (the first record) and the scale in the title block.
struct DrawnMap {
  Xy start;
  Point_2 origin;
  double k = 0;
  Xy operator()(const Point_2& p) const {
    return {start.x + (p.x() - origin.x()) * k, start.y - (p.y() - origin.y()) * k};
  }
};

DrawnMap MapOf(const Drawing& drawing, const Built& built) {
  DrawnMap map;
  const std::vector<std::string> scale = drawing.Texts("scale");
  EXPECT_EQ(scale.size(), 1u);
  if (scale.size() != 1 || scale[0].rfind("1:", 0) != 0) return map;
  map.k = 1000 / std::stod(scale[0].substr(2));
  map.origin = built.loaded.front().point;
  const std::vector<PathStep> steps = drawing.CentreLine();
  if (!steps.empty()) map.start = steps.front().to;
  return map;
}

}  // namespace

TEST(PlanScale, Parse) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  };
  const Case cases[] = {
      {"1:500", 500},
      {"1:1", 1},
      {"1:0500", 500},
      {"1:2147483647", 2147483647},
      {"1:2147483648", std::nullopt},
      {"1:99999999999999999999999", std::nullopt},
      {"1:0", std::nullopt},
      {"1:", std::nullopt},
      {"", std::nullopt},
      {"500", std::nullopt},
      {"2:500", std::nullopt},
      {"1:-500", std::nullopt},
      {"1:+500", std::nullopt},
      {"1:500.0", std::nullopt},
      {"1:5e3", std::nullopt},
      {" 1:500", std::nullopt},
      {"1:500 ", std::nullopt},
      {"1/500", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParsePlanScale(c.text), c.value) << "\"" << c.text << "\"";
}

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
    Follower onDrawn(drawn);
    for (const Xy& p : stations) worst = std::max(worst, onDrawn(p));
    EXPECT_LT(worst, 0.005) << "mm from a station to the drawn line";
    worst = 0;
    Follower onAlignment(stations);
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

TEST(Plan, KilometrePostsAndHundredMetreTicks) {
  // A straight due north: a post at every full kilometre from K0, a tick
  // at every other 100 m up to the end, each across the line at its
  // station. At small scales the ticks, then the names, then the posts
  // would run together and are left out.
  struct Case {
    double length;
    std::int64_t scale;
    size_t posts, ticks, names;
  };
  const Case cases[] = {
      {2000, 10000, 3, 18, 3},      {2050, 10000, 3, 18, 3},    {1999.9996, 10000, 3, 18, 3},
      {1999.99, 10000, 2, 18, 2},   {150, 10000, 1, 1, 1},      {60, 10000, 1, 0, 1},
      {20000, 200000, 21, 180, 21}, {20000, 250000, 21, 0, 21}, {20000, 500000, 21, 0, 0},
      {20000, 5000000, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " m at 1:" << c.scale);
    const Built built = Build({Record(PointKind::Centre, 500, 0), Record(PointKind::Centre, 500, c.length)});
    const PlanResult result = Plan(built, c.scale);
    ASSERT_FALSE(result.error) << Describe(result.error);
    ExpectSound(result.svg);
    const Drawing drawing = Read(result.svg);
    const DrawnMap map = MapOf(drawing, built);
    const auto stations = [&](const std::string& cls) {
      std::vector<double> found;
      for (const Node* line : drawing.All(cls)) {
        const double y1 = NumberOf(line->Attribute("y1")), y2 = NumberOf(line->Attribute("y2"));
        EXPECT_EQ(y1, y2) << "not across the line";
        found.push_back(std::round((map.start.y - y1) / map.k / 10) * 10);
      }
      return found;
    };
    std::vector<double> posts, ticks;
    for (size_t m = 0; 100.0 * m <= c.length + 0.0005; ++m)
      (m % 10 == 0 ? posts : ticks).push_back(100.0 * m);
    if (c.posts == 0) posts.clear();
    if (c.ticks == 0) ticks.clear();
    EXPECT_EQ(stations("km-post"), posts);
    EXPECT_EQ(stations("tick"), ticks);
    EXPECT_EQ(posts.size(), c.posts);
    EXPECT_EQ(ticks.size(), c.ticks);
    EXPECT_EQ(drawing.All("km-label").size(), c.names);
  }
}

TEST(Plan, ExampleHasAPostAtEveryKilometre) {
  const Built& built = Example();
  const PlanResult result = Plan(built);
  const Drawing drawing = Read(result.svg);
  const CurveTable table = BuildCurveTable(built.loaded, built.elements);
  ASSERT_GT(table.length, 27000);
  ASSERT_LT(table.length, 27200);
  std::vector<std::string> posts;
  for (int k = 0; k <= 27; ++k) posts.push_back("K" + std::to_string(k));
  EXPECT_EQ(drawing.Texts("km-label"), posts);
  EXPECT_EQ(drawing.All("km-post").size(), 28u);
  EXPECT_EQ(drawing.All("tick").size(), 272u - 28u);
  // At 1:100000 the hundred-metre digits would be 1 mm apart: not written.
  EXPECT_TRUE(drawing.All("tick-label").empty());
}

TEST(Plan, MainPointsOnTheInsideOfTheirCurve) {
  for (double sense : {1.0, -1.0}) {
    SCOPED_TRACE(sense > 0 ? "left" : "right");
    const Built& built = Curve(sense);
    const PlanResult result = Plan(built, 10000);
    ASSERT_FALSE(result.error) << Describe(result.error);
    const Drawing drawing = Read(result.svg);
    const DrawnMap map = MapOf(drawing, built);
    const CurveTable table = BuildCurveTable(built.loaded, built.elements);
    const MainStations& st = *table.rows[1].mainStations;
    const std::vector<std::string> expected = {"QD " + StationText(0),           "ZH " + StationText(st.zh),
                                               "HY " + StationText(st.hy),       "QZ " + StationText(st.qz),
                                               "YH " + StationText(st.yh),       "HZ " + StationText(st.hz),
                                               "ZD " + StationText(table.length)};
    EXPECT_EQ(drawing.Texts("main-point-label"), expected);
    EXPECT_EQ(drawing.All("main-point").size(), expected.size());
    // The curve's labels begin on the side of its centre: the centre seen
    // from each leader's end lies beyond the leader, not behind it.
    const Point_2 centre = [&] {
      for (const auto& element : built.elements)
        if (element->GetType() == UnitType::Curve) return static_cast<const CUnitCurve&>(*element).center();
      return Point_2(0, 0);
    }();
    const Xy c = map(centre);
    const std::vector<const Node*> leaders = drawing.All("leader");
    ASSERT_EQ(leaders.size(), expected.size());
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
    const Xy inner{NumberOf(posts[1]->Attribute("x1")), NumberOf(posts[1]->Attribute("y1"))};
    const Xy outer{NumberOf(posts[1]->Attribute("x2")), NumberOf(posts[1]->Attribute("y2"))};
    EXPECT_GT(Distance(outer, c), Distance(inner, c));
  }
}

// No two main-point labels lie on top of each other: texts side by side
// are at least a text height apart across their direction.
void ExpectLabelsApart(const Drawing& drawing) {
  const auto angle = [](const Node* n) {
    const std::string t = n->Attribute("transform");
    return NumberOf(Words(t.substr(7, t.size() - 8))[0]) * pi / 180;
  };
  const std::vector<const Node*> labels = drawing.All("main-point-label");
  for (size_t i = 0; i < labels.size(); ++i)
    for (size_t j = i + 1; j < labels.size(); ++j) {
      const Xy a{NumberOf(labels[i]->Attribute("x")), NumberOf(labels[i]->Attribute("y"))};
      const Xy b{NumberOf(labels[j]->Attribute("x")), NumberOf(labels[j]->Attribute("y"))};
      const double u = angle(labels[i]);
      // Texts on the two sides of the line are anchored at opposite ends.
      if (labels[i]->Attribute("text-anchor") != labels[j]->Attribute("text-anchor")) continue;
      if (std::fabs(std::remainder(u - angle(labels[j]), pi)) > 0.2 || Distance(a, b) > 30) continue;
      const double across = std::fabs(-(b.x - a.x) * std::sin(u) + (b.y - a.y) * std::cos(u));
      EXPECT_GE(across, 2.0) << labels[i]->text << " and " << labels[j]->text;
    }
}

std::vector<std::string> LabelNames(const Drawing& drawing) {
  std::vector<std::string> names;
  for (const std::string& text : drawing.Texts("main-point-label")) names.push_back(Words(text).front());
  return names;
}

TEST(Plan, MainPointsThatMeetHaveOneLabel) {
  // Two curves, right then left, whose facing spirals meet: HZ and ZH
  // are one point.
  const double shift = SpiralShift(100, 30), offset = SpiralTangentOffset(100, 30);
  const double radii = 200 + 2 * shift, along = 2 * offset + 0.0002;
  const double d = std::sqrt(along * along + radii * radii);
  const Built built =
      Build({Record(PointKind::Centre, -500, 100), Record(PointKind::Centre, 0, 0, -100, 0, 30),
             Record(PointKind::Centre, d, 0, 100, 30, 0), Record(PointKind::Centre, d + 500, -100)});
  const PlanResult result = Plan(built);
  ASSERT_FALSE(result.error) << Describe(result.error);
  ExpectSound(result.svg);
  const Drawing drawing = Read(result.svg);
  EXPECT_EQ(LabelNames(drawing),
            (std::vector<std::string>{"QD", "ZY", "QZ", "YH", "HZ/ZH", "HY", "QZ", "YZ", "ZD"}));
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
  ASSERT_NEAR(*table.rows[1].arcLength, 1.2, 0.1);
  const PlanResult result = Plan(built, 10000);
  ASSERT_FALSE(result.error) << Describe(result.error);
  ExpectSound(result.svg);
  const Drawing drawing = Read(result.svg);
  EXPECT_EQ(LabelNames(drawing), (std::vector<std::string>{"QD", "ZH", "HY", "QZ", "YH", "HZ", "ZD"}));
  ExpectLabelsApart(drawing);
}

// Whether the drawing failed with exactly this message and these args.
void ExpectError(const PlanResult& result, int message, const std::vector<std::string>& args) {
  EXPECT_TRUE(result.svg.empty());
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->message, message) << Describe(result.error);
  EXPECT_EQ(result.error->args, args);
}

TEST(Plan, ChoosesTheLargestScaleOfTheSeriesThatFits) {
  // The drawing area of the A3 sheet is 350 mm wide and 247 mm high.
  struct Case {
    const char* what;
    double east, north;
    std::int64_t scale;
    const char* shown;
  };
  const Case cases[] = {
      {"150 m east", 150, 0, 0, "1:500"},
      {"200 m east", 200, 0, 0, "1:750"},
      {"650 m east", 650, 0, 0, "1:2000"},
      {"600 m north", 0, 600, 0, "1:2500"},
      {"650 m north", 0, 650, 0, "1:5000"},
      {"21 km east", 21000, 0, 0, "1:75000"},
      {"20 cm east at 1:1", 0.2, 0, 1, "1:1"},
      {"650 m north at 1:3000", 0, 650, 3000, "1:3000"},
      {"650 m north at 1:100000", 0, 650, 100000, "1:100000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Built built = Build(
        {Record(PointKind::Centre, 1000, 2000), Record(PointKind::Centre, 1000 + c.east, 2000 + c.north)});
    const PlanResult result = Plan(built, c.scale);
    ASSERT_FALSE(result.error) << Describe(result.error);
    ExpectSound(result.svg);
    EXPECT_EQ(Read(result.svg).Texts("scale"), std::vector<std::string>{c.shown});
  }
}

TEST(Plan, ScalesThatDoNotSuit) {
  // The error names the scale asked for, the drawing's size there, the
  // sheet and its drawing area, and the largest scale that fits.
  const auto line = [](double east, double north) {
    return Build({Record(PointKind::Centre, 0, 0), Record(PointKind::Centre, east, north)});
  };
  ExpectError(Plan(line(10000, 0), 500), Message::PlanScaleTooLarge,
              {"1:500", "20000", "0", "A3", "350", "247", "1:50000"});
  ExpectError(Plan(line(0, 650), 2000), Message::PlanScaleTooLarge,
              {"1:2000", "0", "325", "A3", "350", "247", "1:5000"});
  ExpectError(Plan(line(0, 650), -5000), Message::PlanBadScale, {"1:-5000"});
  ExpectError(Plan(line(1e12, 0)), Message::PlanTooLarge, {"1000000000000", "0", "A3"});
  ExpectError(Plan(line(1e12, 0), 1000), Message::PlanNoScaleFits,
              {"1:1000", "1000000000000", "0", "A3", "350", "247"});
}

TEST(Plan, TitleIsEscaped) {
  struct Case {
    std::string title;
    std::string shown;
  };
  const Case cases[] = {
      {"R&D <test> \"a\" 'b'.txt", "R&D <test> \"a\" 'b'.txt"},
      {"线路&\xff\x01.txt", "线路&\xEF\xBF\xBD\xEF\xBF\xBD.txt"},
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

TEST(Plan, CurveTableRows) {
  // Against the example's curve element table: spirals and tangents of
  // both sides, one figure when they are equal.
  const Drawing drawing = Read(Plan(Example()).svg);
  const Node* table = drawing.Id("curve-table");
  ASSERT_NE(table, nullptr);
  std::vector<std::string> cells;
  bool inside = false;
  for (const Node& node : drawing.nodes) {
    if (&node == table) inside = true;
    if (inside && node.name == "g" && node.Attribute("id") == "north-arrow") break;
    if (inside && node.name == "text") cells.push_back(node.text);
  }
  ASSERT_EQ(cells.size(), 1u + 7u * 11u);
  EXPECT_EQ(cells[0], "曲线要素表（单位：m）");
  const auto row = [&cells](size_t i) {
    return std::vector<std::string>(cells.begin() + 1 + 7 * i, cells.begin() + 8 + 7 * i);
  };
  EXPECT_EQ(row(0), (std::vector<std::string>{"交点号", "转角", "半径R", "缓和曲线长Ls", "切线长T", "曲线长L",
                                              "外矢距E"}));
  EXPECT_EQ(row(1), (std::vector<std::string>{"JD1", "14°18′00″ 右", "2000.000", "150.000", "325.941",
                                              "649.164", "16.147"}));
  EXPECT_EQ(row(4), (std::vector<std::string>{"JD4", "22°42′00″ 右", "1000.000", "200.000/180.000",
                                              "300.208/291.794", "586.190", "21.485"}));
  EXPECT_EQ(row(10), (std::vector<std::string>{"JD10", "7°12′00″ 左", "3000.000", "80.000", "228.749",
                                               "456.990", "6.021"}));
}

// The table's texts that name a corner, and its note.
struct SheetTable {
  std::vector<std::string> names;
  std::string note;
};

SheetTable TableOf(const Drawing& drawing) {
  SheetTable table;
  bool inside = false;
  for (const Node& node : drawing.nodes) {
    if (node.name == "g" && !node.Attribute("id").empty()) inside = node.Attribute("id") == "curve-table";
    if (!inside || node.name != "text") continue;
    if (node.text.rfind("JD", 0) == 0) table.names.push_back(node.text);
    if (node.text.rfind("……", 0) == 0) table.note = node.text;
  }
  return table;
}

std::vector<std::string> JdNames(size_t n) {
  std::vector<std::string> names;
  for (size_t i = 1; i <= n; ++i) names.push_back("JD" + std::to_string(i));
  return names;
}

TEST(Plan, CurveTableListsEveryCorner) {
  // 40 corners: smaller rows; 400 corners: more blocks side by side, and
  // beyond what the sheet holds, a note of how many were left out.
  struct Case {
    size_t corners, listed;
  };
  for (const Case c : {Case{40, 40}, Case{150, 150}, Case{400, 0}}) {
    SCOPED_TRACE(c.corners);
    std::vector<IntersectionPoint> records{Record(PointKind::Centre, 0, 0)};
    for (size_t i = 1; i <= c.corners; ++i)
      records.push_back(Record(PointKind::Intersection, 100.0 * i, i % 2 ? 60 : 0));
    records.push_back(Record(PointKind::Centre, 100.0 * (c.corners + 1), 60));
    const PlanResult result = Plan(Build(records));
    ASSERT_FALSE(result.error) << Describe(result.error);
    ExpectSound(result.svg);
    const SheetTable table = TableOf(Read(result.svg));
    if (c.listed == c.corners) {
      EXPECT_EQ(table.names, JdNames(c.corners));
      EXPECT_EQ(table.note, "");
    } else {
      ASSERT_GT(table.names.size(), 100u);
      EXPECT_EQ(table.names, JdNames(table.names.size()));
      EXPECT_EQ(table.note, "……另有" + std::to_string(c.corners - table.names.size()) + "个交点未列出");
    }
  }
}

// Where a text is drawn, read back from its attributes: its width
// estimated as 0.6 of its height for a one-byte character and a full
// height for any other, from 0.8 of its height above the baseline to 0.2
// below, turned about its point.
struct TextBox {
  std::string text;
  Xy corners[4];
};

TextBox BoxOfText(const Node& node) {
  TextBox box;
  box.text = node.text;
  const double size = NumberOf(node.Attribute("font-size"));
  double width = 0;
  for (size_t i = 0; i < node.text.size(); ++i)
    if ((static_cast<unsigned char>(node.text[i]) & 0xC0) != 0x80)
      width += static_cast<unsigned char>(node.text[i]) < 0x80 ? 0.6 : 1.0;
  width *= size;
  const std::string anchor = node.Attribute("text-anchor");
  const double from = anchor == "middle" ? -0.5 * width : anchor == "end" ? -width : 0;
  double angle = 0;
  const std::string transform = node.Attribute("transform");
  if (!transform.empty()) angle = NumberOf(Words(transform.substr(7, transform.size() - 8))[0]) * pi / 180;
  const Xy at{NumberOf(node.Attribute("x")), NumberOf(node.Attribute("y"))};
  const Xy along{std::cos(angle), std::sin(angle)}, down{-std::sin(angle), std::cos(angle)};
  int k = 0;
  for (double a : {from, from + width})
    for (double d : {-0.8 * size, 0.2 * size})
      box.corners[k++] = {at.x + a * along.x + d * down.x, at.y + a * along.y + d * down.y};
  return box;
}

// Whether two boxes share more than a sliver (the separating-axis test).
bool BoxesMeet(const TextBox& a, const TextBox& b) {
  for (const TextBox* box : {&a, &b})
    for (const auto& [i, j] : {std::pair{0, 1}, std::pair{0, 2}}) {
      const Xy axis{box->corners[j].y - box->corners[i].y, box->corners[i].x - box->corners[j].x};
      const double n = std::hypot(axis.x, axis.y);
      if (n == 0) continue;
      const auto span = [&](const TextBox& t) {
        double lo = 1e300, hi = -1e300;
        for (const Xy& c : t.corners) {
          const double v = (c.x * axis.x + c.y * axis.y) / n;
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
        return std::pair{lo, hi};
      };
      const auto [alo, ahi] = span(a);
      const auto [blo, bhi] = span(b);
      if (std::min(ahi, bhi) - std::max(alo, blo) <= 0.05) return false;
    }
  return true;
}

// Every text of the sheet lies wholly on it and meets no other text.
void ExpectTextsApartOnTheSheet(const Drawing& drawing) {
  std::vector<TextBox> boxes;
  for (const Node& node : drawing.nodes)
    if (node.name == "text") boxes.push_back(BoxOfText(node));
  for (const TextBox& box : boxes)
    for (const Xy& c : box.corners)
      EXPECT_TRUE(c.x >= 0 && c.x <= kSheetWidth && c.y >= 0 && c.y <= kSheetHeight)
          << box.text << " reaches " << c.x << " " << c.y;
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(BoxesMeet(boxes[i], boxes[j])) << boxes[i].text << " meets " << boxes[j].text;
}

// A line of `corners` corners `leg` metres apart eastward, alternately
// `offset` metres north, each with a curve of radius R and spirals of L.
Built Zigzag(size_t corners, double leg, double offset, double R, double L) {
  std::vector<IntersectionPoint> records{Record(PointKind::Intersection, 0, 0)};
  for (size_t i = 1; i <= corners; ++i)
    records.push_back(Record(PointKind::Intersection, leg * i, i % 2 ? offset : 0, i % 2 ? -R : R, L, L));
  records.push_back(Record(PointKind::Intersection, leg * (corners + 1), corners % 2 ? 0 : offset));
  return Build(records);
}

TEST(Plan, LongLinesKeepTheirTextsOnTheSheetAndApart) {
  struct Case {
    const char* what;
    Built built;
    std::int64_t scale;
    const char* shown;
  };
  const Case cases[] = {
      {"1,000 km, 30 corners", Zigzag(30, 32000, 8000, 3000, 300), 0, "1:5000000"},
      {"69 km, 32 corners", Zigzag(32, 2100, 500, 1500, 100), 200000, "1:200000"},
      {"the example", Build(FileText(kHere.parent_path() / "examples" / "alignment.txt")), 0, "1:75000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PlanResult result = Plan(c.built, c.scale);
    ASSERT_FALSE(result.error) << Describe(result.error);
    ExpectSound(result.svg);
    const Drawing drawing = Read(result.svg);
    EXPECT_EQ(drawing.Texts("scale"), std::vector<std::string>{c.shown});
    ExpectTextsApartOnTheSheet(drawing);
    const size_t corners = c.built.loaded.size() - 2;
    EXPECT_EQ(TableOf(drawing).names, JdNames(corners));
    EXPECT_EQ(TableOf(drawing).note, "");
    // The intersection points are named before the main points.
    EXPECT_EQ(drawing.Texts("jd-label"), JdNames(corners));
  }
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

// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a plan back for the tests: the drawing parsed with libxml2 into
// its elements, the centre line's path, the boxes of its texts, the checks
// of a sound sheet, and the alignments the tests draw.
#ifndef VELMARO_PLAN_PLAN_TEST_H
#define VELMARO_PLAN_PLAN_TEST_H
#include "plan/plan.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/elements.h"
#include "output/format.h"
#include "tables/curve_table.h"
#include "tables/station_table.h"
#include "tests/fixtures.h"
#include "tests/xml_support.h"

constexpr double kSheetWidth = 420, kSheetHeight = 297;

// ---- Alignments ----

// The example of the repository, built once.
inline const Built& Example() {
  static const Built built = Build(ReadBytes(ExamplePath()));
  return built;
}

inline const Built& Curve(double sense) {
  static const Built left = Build(Worked(1)), right = Build(Worked(-1));
  return sense > 0 ? left : right;
}

inline PlanResult Plan(const Built& built, std::int64_t scale = 0, const std::string& title = "plan.txt") {
  PlanOptions options;
  options.title = title;
  options.scale = scale;
  return PlanSvg(options, BuildCurveTable(built.loaded, built.elements, built.numbering));
}

// ---- Reading the drawing back ----

// Paper coordinates.
struct Xy {
  double x = 0, y = 0;
};
inline double Distance(Xy a, Xy b) { return std::hypot(a.x - b.x, a.y - b.y); }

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

// A number as the drawing writes it: three decimals.
inline double NumberOf(std::string_view t) { return FixedNumber(t, 3); }

inline std::vector<std::string> Words(const std::string& text) {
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

inline std::vector<PathStep> PathSteps(const std::string& d) {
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
inline Xy ArcCentre(Xy a, const PathStep& arc) {
  const Xy h{(a.x - arc.to.x) / 2, (a.y - arc.to.y) / 2};
  const double h2 = h.x * h.x + h.y * h.y;
  const double r2 = arc.radius * arc.radius;
  const double factor = std::sqrt(std::max(0.0, (r2 - h2) / h2)) * (arc.large != arc.sweep ? 1 : -1);
  return {factor * h.y + (a.x + arc.to.x) / 2, -factor * h.x + (a.y + arc.to.y) / 2};
}

// The path as a polyline, arcs cut into pieces of at most 0.05°.
inline std::vector<Xy> Flattened(const std::vector<PathStep>& steps) {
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

inline double DistanceToSegment(Xy p, Xy a, Xy b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
  return Distance(p, {a.x + t * dx, a.y + t * dy});
}

// How far points, taken in order along a line, lie from that line: each
// is looked for near where the one before it was found.
class CFollower {
 public:
  explicit CFollower(const std::vector<Xy>& line) : line_(line) {}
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

inline void Collect(xmlNode* node, Drawing& drawing) {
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

inline Drawing Read(const std::string& svg) {
  Drawing drawing;
  CXmlErrors errors;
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
inline void ExpectSound(const std::string& svg) {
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

inline DrawnMap MapOf(const Drawing& drawing, const Built& built) {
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

// No two main-point labels lie on top of each other: texts side by side
// are at least a text height apart across their direction.
inline void ExpectLabelsApart(const Drawing& drawing) {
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

inline std::vector<std::string> LabelNames(const Drawing& drawing) {
  std::vector<std::string> names;
  for (const std::string& text : drawing.Texts("main-point-label")) names.push_back(Words(text).front());
  return names;
}

// Whether the drawing failed with exactly this message and these args.
inline void ExpectError(const PlanResult& result, int message, const std::vector<std::string>& args) {
  EXPECT_TRUE(result.svg.empty());
  EXPECT_TRUE(IsError(result.error, message, args));
}

// The table's texts that name a corner, and its note.
struct SheetTable {
  std::vector<std::string> names;
  std::string note;
};

inline SheetTable TableOf(const Drawing& drawing) {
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

inline std::vector<std::string> JdNames(size_t n) {
  std::vector<std::string> names;
  for (size_t i = 1; i <= n; ++i) names.push_back("JD" + std::to_string(i));
  return names;
}

// Where a text is drawn, read back from its attributes: its width
// estimated as 0.6 of its height for a one-byte character and a full
// height for any other, from 0.8 of its height above the baseline to 0.2
// below, turned about its point.
struct TextBox {
  std::string text;
  Xy corners[4];
};

inline TextBox BoxOfText(const Node& node) {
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
inline bool BoxesMeet(const TextBox& a, const TextBox& b) {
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
inline void ExpectTextsApartOnTheSheet(const Drawing& drawing) {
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

// A segment of the drawing as a box halfWidth either side of it.
inline TextBox SegmentBox(const std::string& what, Xy a, Xy b, double halfWidth) {
  const double length = Distance(a, b);
  const Xy across = length > 0 ? Xy{-(b.y - a.y) / length * halfWidth, (b.x - a.x) / length * halfWidth}
                               : Xy{halfWidth, 0};
  return {what, {{a.x + across.x, a.y + across.y}, {a.x - across.x, a.y - across.y},
                 {b.x + across.x, b.y + across.y}, {b.x - across.x, b.y - across.y}}};
}

inline TextBox RectBox(const std::string& what, Xy min, Xy max) {
  return {what, {{min.x, min.y}, {min.x, max.y}, {max.x, min.y}, {max.x, max.y}}};
}

// What the furniture covers: the bounds of each of its groups' rectangles,
// paths and texts.
inline std::vector<TextBox> FurnitureOf(const Drawing& drawing) {
  const std::string groups[] = {"curve-table", "north-arrow", "scale-bar", "title-block"};
  std::map<std::string, std::pair<Xy, Xy>> bounds;
  std::string inside;
  const auto add = [&](Xy p) {
    auto [found, fresh] = bounds.try_emplace(inside, p, p);
    auto& [min, max] = found->second;
    min = {std::min(min.x, p.x), std::min(min.y, p.y)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y)};
  };
  for (const Node& node : drawing.nodes) {
    if (node.name == "g" && !node.Attribute("id").empty())
      inside = std::find(std::begin(groups), std::end(groups), node.Attribute("id")) != std::end(groups)
                   ? node.Attribute("id")
                   : "";
    if (inside.empty()) continue;
    if (node.name == "rect") {
      const Xy at{NumberOf(node.Attribute("x")), NumberOf(node.Attribute("y"))};
      add(at);
      add({at.x + NumberOf(node.Attribute("width")), at.y + NumberOf(node.Attribute("height"))});
    }
    if (node.name == "path")
      for (const PathStep& step : PathSteps(node.Attribute("d"))) add(step.to);
    if (node.name == "text")
      for (const Xy& c : BoxOfText(node).corners) add(c);
  }
  std::vector<TextBox> boxes;
  for (const auto& [id, box] : bounds) boxes.push_back(RectBox(id, box.first, box.second));
  return boxes;
}

// What is drawn along the line: the centre line, the tangents, the marks,
// the leaders and the labels, each piece as a box.
inline std::vector<TextBox> LineOf(const Drawing& drawing) {
  std::vector<TextBox> pieces;
  const std::vector<Xy> centre = Flattened(drawing.CentreLine());
  for (size_t i = 1; i < centre.size(); ++i)
    pieces.push_back(SegmentBox("centre line", centre[i - 1], centre[i], 0.25));
  if (const Node* tangents = drawing.Id("tangents")) {
    const std::vector<PathStep> steps = PathSteps(tangents->Attribute("d"));
    for (size_t i = 1; i < steps.size(); ++i)
      if (steps[i].command == 'L')
        pieces.push_back(SegmentBox("tangent", steps[i - 1].to, steps[i].to, 0.065));
  }
  for (const Node& node : drawing.nodes) {
    const std::string cls = node.Class();
    if (node.name == "line" && !cls.empty())
      pieces.push_back(SegmentBox(cls, {NumberOf(node.Attribute("x1")), NumberOf(node.Attribute("y1"))},
                                  {NumberOf(node.Attribute("x2")), NumberOf(node.Attribute("y2"))}, 0.1));
    if (node.name == "circle") {
      const Xy c{NumberOf(node.Attribute("cx")), NumberOf(node.Attribute("cy"))};
      const double r = NumberOf(node.Attribute("r"));
      pieces.push_back(RectBox(cls, {c.x - r, c.y - r}, {c.x + r, c.y + r}));
    }
    if (node.name == "text" &&
        (cls == "main-point-label" || cls == "km-label" || cls == "tick-label" || cls == "jd-label"))
      pieces.push_back(BoxOfText(node));
  }
  return pieces;
}

// No piece of the line or its labels meets the furniture.
inline void ExpectClearOfFurniture(const Drawing& drawing) {
  const std::vector<TextBox> furniture = FurnitureOf(drawing);
  EXPECT_GE(furniture.size(), 3u) << "the north arrow, the scale bar and the title block at least";
  for (const TextBox& piece : LineOf(drawing))
    for (const TextBox& box : furniture)
      EXPECT_FALSE(BoxesMeet(piece, box)) << piece.text << " at " << piece.corners[0].x << " "
                                          << piece.corners[0].y << " meets the " << box.text;
}

// A line of `corners` corners `leg` metres apart eastward, alternately
// `offset` metres north, each with a curve of radius R and spirals of L.
inline Built Zigzag(size_t corners, double leg, double offset, double R, double L) {
  std::vector<IntersectionPoint> records{Record(PointKind::Intersection, 0, 0)};
  for (size_t i = 1; i <= corners; ++i)
    records.push_back(Record(PointKind::Intersection, leg * i, i % 2 ? offset : 0, i % 2 ? -R : R, L, L));
  records.push_back(Record(PointKind::Intersection, leg * (corners + 1), corners % 2 ? 0 : offset));
  return Build(records);
}

#endif

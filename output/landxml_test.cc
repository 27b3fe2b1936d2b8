// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/landxml.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <chrono>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/elements.h"
#include "tests/fixtures.h"
#include "tests/xml_support.h"

namespace {


const std::filesystem::path kHere = std::filesystem::path(__FILE__).parent_path();
constexpr const char* kNamespace = "http://www.landxml.org/schema/LandXML-1.2";

std::filesystem::path TestData(const std::string& name) { return kHere / "testdata" / name; }

XmlDoc ParseXml(const std::string& text, std::string& errors) {
  return ::ParseXml(text, "landxml.xml", errors);
}

// The schema, read once; null when its file is not there.
xmlSchemaPtr LandXmlSchema() {
  static const xmlSchemaPtr schema = []() -> xmlSchemaPtr {
    const std::filesystem::path path = LandXmlSchemaPath();
    if (!std::filesystem::exists(path)) return nullptr;
    CXmlErrors errors;
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(path.string().c_str());
    xmlSchemaPtr parsed = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    EXPECT_NE(parsed, nullptr) << "the schema does not load: " << errors.text;
    return parsed;
  }();
  return schema;
}

// Validates a document against the LandXML 1.2 schema, as xmllint --schema
// does; marks the test skipped, with the reason, when the schema is absent
// (the checks after it still run).
void ExpectValid(const std::string& text) {
  const xmlSchemaPtr schema = LandXmlSchema();
  if (!schema) {
    GTEST_SKIP() << "not validated: the LandXML 1.2 schema is not at " << LandXmlSchemaPath().string();
  }
  std::string errors;
  XmlDoc doc = ParseXml(text, errors);
  ASSERT_TRUE(doc) << "not well formed: " << errors;
  CXmlErrors collected;
  xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema);
  xmlSchemaSetValidStructuredErrors(validator, &CXmlErrors::Collect, &collected.text);
  const int result = xmlSchemaValidateDoc(validator, doc.get());
  xmlSchemaFreeValidCtxt(validator);
  EXPECT_EQ(result, 0) << "not valid: " << collected.text;
}

// ---- Reading a document back ----

// A number as the document writes it: six decimals.
double NumberOf(std::string_view t) { return FixedNumber(t, 6); }

struct XmlPiece {
  std::string kind;  // Line, Spiral or Curve
  std::map<std::string, std::string> attributes;
  std::vector<std::string> children;      // names of its point elements, in order
  std::map<std::string, Point_2> points;  // as (easting, northing)

  double Attribute(const std::string& name) const {
    auto found = attributes.find(name);
    EXPECT_NE(found, attributes.end()) << kind << " has no " << name;
    return found == attributes.end() ? std::nan("") : NumberOf(found->second);
  }
  bool Has(const std::string& point) const { return points.count(point) != 0; }
  Point_2 At(const std::string& point) const {
    auto found = points.find(point);
    EXPECT_NE(found, points.end()) << kind << " has no " << point;
    return found == points.end() ? Point_2(std::nan(""), std::nan("")) : found->second;
  }
};

struct ReadBack {
  std::map<std::string, std::string> root, metric, project, application, alignment;
  std::vector<XmlPiece> pieces;
};

std::map<std::string, std::string> AttributesOf(xmlNode* node) {
  std::map<std::string, std::string> attributes;
  for (xmlAttr* a = node->properties; a; a = a->next) {
    xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
    attributes[reinterpret_cast<const char*>(a->name)] = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
  }
  return attributes;
}

std::string NameOf(xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

std::vector<xmlNode*> ElementsIn(xmlNode* node) {
  std::vector<xmlNode*> elements;
  for (xmlNode* child = node->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    EXPECT_TRUE(child->ns && std::string_view(reinterpret_cast<const char*>(child->ns->href)) == kNamespace)
        << NameOf(child) << " is outside the LandXML namespace";
    elements.push_back(child);
  }
  return elements;
}

// "northing easting" as a point (easting, northing).
Point_2 PointOf(xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  const std::string text = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  const size_t space = text.find(' ');
  EXPECT_TRUE(space != std::string::npos && text.find(' ', space + 1) == std::string::npos)
      << "point text \"" << text << "\"";
  if (space == std::string::npos) return Point_2(std::nan(""), std::nan(""));
  const double northing = NumberOf(std::string_view(text).substr(0, space));
  const double easting = NumberOf(std::string_view(text).substr(space + 1));
  return Point_2(easting, northing);
}

// Reads the document's header and its pieces, checking on the way the
// element names and order, the attribute sets and every number's text.
ReadBack Read(const std::string& text) {
  ReadBack back;
  std::string errors;
  XmlDoc doc = ParseXml(text, errors);
  if (!doc) {
    ADD_FAILURE() << "not well formed: " << errors;
    return back;
  }
  xmlNode* root = xmlDocGetRootElement(doc.get());
  EXPECT_EQ(NameOf(root), "LandXML");
  back.root = AttributesOf(root);
  std::vector<std::string> sections;
  for (xmlNode* section : ElementsIn(root)) {
    sections.push_back(NameOf(section));
    if (NameOf(section) == "Units") {
      const std::vector<xmlNode*> units = ElementsIn(section);
      EXPECT_EQ(units.size(), 1u);
      if (!units.empty()) back.metric = AttributesOf(units[0]);
    } else if (NameOf(section) == "Project") {
      back.project = AttributesOf(section);
    } else if (NameOf(section) == "Application") {
      back.application = AttributesOf(section);
    } else if (NameOf(section) == "Alignments") {
      const std::vector<xmlNode*> alignments = ElementsIn(section);
      EXPECT_EQ(alignments.size(), 1u);
      if (alignments.empty()) continue;
      back.alignment = AttributesOf(alignments[0]);
      const std::vector<xmlNode*> geometry = ElementsIn(alignments[0]);
      EXPECT_EQ(geometry.size(), 1u);
      if (geometry.empty()) continue;
      EXPECT_EQ(NameOf(geometry[0]), "CoordGeom");
      for (xmlNode* element : ElementsIn(geometry[0])) {
        XmlPiece piece;
        piece.kind = NameOf(element);
        piece.attributes = AttributesOf(element);
        for (xmlNode* point : ElementsIn(element)) {
          piece.children.push_back(NameOf(point));
          piece.points[NameOf(point)] = PointOf(point);
        }
        back.pieces.push_back(piece);
      }
    }
  }
  EXPECT_EQ(sections, (std::vector<std::string>{"Units", "Project", "Application", "Alignments"}));

  // What each kind of piece carries: no direction attributes, and the
  // points in the order the schema lists them.
  const std::map<std::string, std::set<std::string>> attributes = {
      {"Line", {"length", "staStart"}},
      {"Spiral", {"length", "radiusStart", "radiusEnd", "rot", "spiType", "staStart"}},
      {"Curve", {"rot", "crvType", "radius", "length", "staStart"}},
  };
  for (size_t i = 0; i < back.pieces.size(); ++i) {
    const XmlPiece& p = back.pieces[i];
    SCOPED_TRACE("piece " + std::to_string(i) + " " + p.kind);
    if (attributes.count(p.kind) == 0) {
      ADD_FAILURE() << "an element that is no piece";
      continue;
    }
    std::set<std::string> names;
    for (const auto& a : p.attributes) names.insert(a.first);
    EXPECT_EQ(names, attributes.at(p.kind));
    using Names = std::vector<std::string>;
    Names points{"Start", "End"};
    if (p.kind == "Spiral") points = {"Start", "PI", "End"};
    if (p.kind == "Curve") points = {"Start", "Center", "End"};
    if (p.kind == "Curve" && p.Has("PI")) points.push_back("PI");
    EXPECT_EQ(p.children, points);
    for (const char* number : {"length", "staStart", "radius"})
      if (p.attributes.count(number)) NumberOf(p.attributes.at(number));
  }
  return back;
}

// ---- Geometry of what was read back ----

double Cross(const Vector_2& a, const Vector_2& b) { return a.x() * b.y() - a.y() * b.x(); }
double Length(const Vector_2& v) { return std::sqrt(v.squared_length()); }
// The signed angle from a to b, counterclockwise positive, in (-pi, pi].
double Turn(const Vector_2& a, const Vector_2& b) { return std::atan2(Cross(a, b), a * b); }
double Sense(const XmlPiece& p) { return p.attributes.at("rot") == "ccw" ? 1.0 : -1.0; }

// Rounding to six decimals moves a coordinate by up to 5e-7: two texts of
// the same point, computed two ways, lie within this distance.
constexpr double kSamePoint = 2e-6;

// Direction of travel at a curve's point: the radius turned a quarter in
// the sense of rotation.
Vector_2 Tangent(const XmlPiece& curve, const Point_2& at) {
  const Vector_2 r = at - curve.At("Center");
  return Sense(curve) > 0 ? Vector_2(-r.y(), r.x()) : Vector_2(r.y(), -r.x());
}

// Directions of travel at a piece's start and end, from its points alone.
Vector_2 StartDirection(const XmlPiece& p) {
  if (p.kind == "Line") return p.At("End") - p.At("Start");
  if (p.kind == "Spiral") return p.At("PI") - p.At("Start");
  return Tangent(p, p.At("Start"));
}
Vector_2 EndDirection(const XmlPiece& p) {
  if (p.kind == "Line") return p.At("End") - p.At("Start");
  if (p.kind == "Spiral") return p.At("End") - p.At("PI");
  return Tangent(p, p.At("End"));
}

// How far a direction taken from six-decimal points can be off.
double DirectionTolerance(const Vector_2& a, const Vector_2& b) {
  return 2 * kSamePoint / Length(a) + 2 * kSamePoint / Length(b) + 1e-12;
}

// The end of an exact clothoid of length L from start with heading h,
// whose signed curvature runs linearly from k0 to k1: Simpson's rule on
// the heading, far finer than the six decimals it is compared with.
Point_2 ClothoidEnd(const Point_2& start, double h, double L, double k0, double k1, double& endHeading) {
  const int n = 4096;
  const double step = L / n;
  double x = 0, y = 0;
  for (int i = 0; i <= n; ++i) {
    const double s = i * step;
    const double heading = h + k0 * s + (k1 - k0) * s * s / (2 * L);
    const double weight = i == 0 || i == n ? 1 : (i % 2 ? 4 : 2);
    x += weight * std::cos(heading);
    y += weight * std::sin(heading);
  }
  endHeading = h + (k0 + k1) * L / 2;
  return start + Vector_2(x, y) * (step / 3);
}

double Heading(const Vector_2& v) { return std::atan2(v.y(), v.x()); }

void CheckSpiral(const XmlPiece& p) {
  const double L = p.Attribute("length");
  EXPECT_EQ(p.attributes.at("spiType"), "clothoid");
  const bool entering = p.attributes.at("radiusStart") == "INF";
  EXPECT_NE(entering, p.attributes.at("radiusEnd") == "INF") << "exactly one end is straight";
  const double R = entering ? p.Attribute("radiusEnd") : p.Attribute("radiusStart");
  ASSERT_GT(R, 0);
  const double k = Sense(p) / R;
  const Vector_2 in = StartDirection(p), out = EndDirection(p);
  double endHeading = 0;
  const Point_2 end =
      ClothoidEnd(p.At("Start"), Heading(in), L, entering ? 0 : k, entering ? k : 0, endHeading);
  // The element geometry places the arc with series for the clothoid's
  // shift and tangent offset, the offset cut after its L^3 term: the spiral
  // it implies misses the exact one along the tangent by about the first
  // term dropped, L^5 / (34560 R^4) -- 0.009 mm for L = 200 on R = 1000,
  // 0.03 mm for L = 40 on R = 100, 0.57 mm for the 262 m spirals on R = 500
  // of the zero arc case; the measured gaps match it to within the six
  // decimals. So the end may be off by that term (a tenth more for the
  // terms after it) and by the rounding of the two points and of the start
  // direction taken from PI; a wrong radius, rot or length is off by far
  // more for every spiral tested.
  const double series = std::pow(L, 5) / (34560 * std::pow(R, 4));
  EXPECT_NEAR(Length(end - p.At("End")), 0, 1.1 * series + 4 * kSamePoint);
  // The turn is exact: L / 2R in the sense of rot.
  EXPECT_NEAR(Turn(in, out), Sense(p) * L / (2 * R), DirectionTolerance(in, out));
  EXPECT_NEAR(std::remainder(Heading(out) - endHeading, 2 * pi), 0, DirectionTolerance(in, out));
}

void CheckCurve(const XmlPiece& p) {
  const double R = p.Attribute("radius");
  ASSERT_GT(R, 0);
  EXPECT_EQ(p.attributes.at("crvType"), "arc");
  const Point_2 start = p.At("Start"), centre = p.At("Center"), end = p.At("End");
  EXPECT_NEAR(Length(start - centre), R, kSamePoint);
  EXPECT_NEAR(Length(end - centre), R, kSamePoint);
  // The arc swept from start to end in the sense of rot.
  double swept = Sense(p) * Turn(start - centre, end - centre);
  if (swept < 0) swept += 2 * pi;
  EXPECT_NEAR(p.Attribute("length"), R * swept, 4 * kSamePoint);
  // A meeting point ahead exists for less than half a turn.
  if (swept < pi - 1e-9) {
    ASSERT_TRUE(p.Has("PI"));
    const Point_2 meet = p.At("PI");
    const Vector_2 in = Tangent(p, start), out = Tangent(p, end);
    EXPECT_NEAR(Turn(in, meet - start), 0, DirectionTolerance(in, meet - start));
    EXPECT_NEAR(Turn(end - meet, out), 0, DirectionTolerance(out, end - meet));
    const double tangent = R * std::tan(swept / 2);
    EXPECT_NEAR(Length(meet - start), tangent, 1e-6 * tangent + 4 * kSamePoint);
    EXPECT_NEAR(Length(end - meet), tangent, 1e-6 * tangent + 4 * kSamePoint);
  } else if (swept > pi + 1e-9) {
    EXPECT_FALSE(p.Has("PI"));
  }
}

// Every rule a reader relies on that the schema does not check.
void CheckGeometry(const ReadBack& back) {
  EXPECT_EQ(back.alignment.at("staStart"), "0.000000");
  double lengths = 0;
  for (size_t i = 0; i < back.pieces.size(); ++i) {
    const XmlPiece& p = back.pieces[i];
    SCOPED_TRACE("piece " + std::to_string(i) + " " + p.kind);
    const double length = p.Attribute("length");
    EXPECT_GE(length, 1e-6) << "a piece of length zero is written";
    if (p.kind == "Line") {
      EXPECT_NEAR(Length(p.At("End") - p.At("Start")), length, kSamePoint);
    }
    if (p.kind == "Spiral") CheckSpiral(p);
    if (p.kind == "Curve") CheckCurve(p);
    if (i == 0) {
      EXPECT_EQ(p.attributes.at("staStart"), "0.000000");
    } else {
      const XmlPiece& before = back.pieces[i - 1];
      EXPECT_NEAR(Length(p.At("Start") - before.At("End")), 0, kSamePoint) << "a gap";
      // Two straights meet at an angle where a corner has no curve.
      if (p.kind != "Line" || before.kind != "Line") {
        const Vector_2 a = EndDirection(before), b = StartDirection(p);
        EXPECT_NEAR(Turn(a, b), 0, DirectionTolerance(a, b)) << "a kink";
      }
      // A piece left out for being shorter than 1e-6 still counts.
      EXPECT_NEAR(p.Attribute("staStart"), before.Attribute("staStart") + before.Attribute("length"),
                  3e-6);
    }
    lengths += length;
  }
  EXPECT_NEAR(lengths, NumberOf(back.alignment.at("length")), 1e-6 * (back.pieces.size() + 2));
}

// ---- The same chain in the other two outputs ----

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

double Value(const std::string& word) {
  double value = std::nan("");
  std::from_chars(word.data(), word.data() + word.size(), value);
  return value;
}

// Points where one piece ends and the next begins, without repeats: a
// piece that is not written joins nothing.
void AddKnot(std::vector<Point_2>& knots, const Point_2& p) {
  if (knots.empty() || Length(p - knots.back()) > 1.5e-5) knots.push_back(p);
}

// Every point of the document is a point of the axes file: a line row
// gives where the straight begins and ends, a curve row where its arc
// begins and ends (the spirals fill the gaps between the rows).
void CompareWithAxes(const ReadBack& back, const std::filesystem::path& axes) {
  const std::vector<std::string> lines = Lines(ReadBytes(axes));
  ASSERT_GT(lines.size(), 2u) << axes;
  std::vector<Point_2> expected, written;
  for (size_t row = 2; row < lines.size(); ++row) {
    // Counted from the end: x, y of the start are the 7th and 6th last
    // fields, x, y of the end the 3rd and 2nd last.
    const std::vector<std::string> f = Words(lines[row]);
    ASSERT_GE(f.size(), 12u) << lines[row];
    const size_t n = f.size();
    AddKnot(expected, Point_2(Value(f[n - 7]), Value(f[n - 6])));
    AddKnot(expected, Point_2(Value(f[n - 3]), Value(f[n - 2])));
  }
  if (!back.pieces.empty()) AddKnot(written, back.pieces.front().At("Start"));
  for (const XmlPiece& p : back.pieces) AddKnot(written, p.At("End"));
  ASSERT_EQ(written.size(), expected.size());
  for (size_t i = 0; i < written.size(); ++i) {
    // The axes file has five decimals, the document six.
    EXPECT_NEAR(written[i].x(), expected[i].x(), 6e-6) << "point " << i;
    EXPECT_NEAR(written[i].y(), expected[i].y(), 6e-6) << "point " << i;
  }
}

// The Geopak file walks the same pieces with the same stations: its point
// records give where each begins, its element records the kind, length and
// signed radius (positive for a right-hand curve). It also writes the
// pieces of length zero, which the document leaves out.
void CompareWithGeopak(const ReadBack& back, const std::filesystem::path& geo) {
  const std::vector<std::string> lines = Lines(ReadBytes(geo));
  struct GeoPiece {
    double station;
    Point_2 start;
    std::vector<double> element;  // code, length, radii
  };
  std::vector<GeoPiece> pieces;
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    const std::vector<std::string> hp = Words(lines[i]), el = Words(lines[i + 1]);
    ASSERT_EQ(hp.size(), 5u) << lines[i];
    ASSERT_EQ(hp[0], "HP");
    ASSERT_GE(el.size(), 3u) << lines[i + 1];
    GeoPiece piece{Value(hp[1]), Point_2(Value(hp[3]), Value(hp[4])), {}};
    for (size_t j = 1; j < el.size(); ++j) piece.element.push_back(Value(el[j]));
    if (piece.element[1] >= 1e-6) pieces.push_back(piece);
  }
  ASSERT_EQ(back.pieces.size(), pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    const XmlPiece& p = back.pieces[i];
    const GeoPiece& g = pieces[i];
    SCOPED_TRACE("piece " + std::to_string(i) + " " + p.kind);
    const int code = p.kind == "Line" ? 1 : p.kind == "Curve" ? 2 : 3;
    ASSERT_EQ(static_cast<int>(g.element[0]), code);
    EXPECT_NEAR(p.Attribute("staStart"), g.station, 1e-6);
    EXPECT_NEAR(Length(p.At("Start") - g.start), 0, kSamePoint);
    EXPECT_NEAR(p.Attribute("length"), g.element[1], 1e-6);
    if (code == 2) {
      EXPECT_NEAR(p.Attribute("radius"), std::fabs(g.element[2]), 1e-6);
      EXPECT_EQ(p.attributes.at("rot"), g.element[2] > 0 ? "cw" : "ccw");
    }
    if (code == 3) {
      const bool entering = g.element[2] == 0;
      EXPECT_EQ(p.attributes.at(entering ? "radiusStart" : "radiusEnd"), "INF");
      const double radius = entering ? g.element[3] : g.element[2];
      EXPECT_NEAR(p.Attribute(entering ? "radiusEnd" : "radiusStart"), std::fabs(radius), 1e-6);
      EXPECT_EQ(p.attributes.at("rot"), radius > 0 ? "cw" : "ccw");
    }
  }
}

// ---- Inputs ----

// The element chain of an intersection-point file, built by the core.
ElementList Chain(const std::filesystem::path& input) {
  SCOPED_TRACE(input.string());
  return std::move(Build(ReadBytes(input)).elements);
}

ElementList OneLine(const Point_2& from, const Point_2& to) {
  ElementList elements;
  elements.push_back(std::make_unique<CUnitLine>(Segment_2(from, to)));
  return elements;
}

std::string Kinds(const ReadBack& back) {
  std::string kinds;
  for (const XmlPiece& p : back.pieces) kinds += p.kind[0];
  return kinds;
}

// ---- The header ----

TEST(LandXmlHeader, RootUnitsProjectApplicationAndAlignment) {
  const std::string text =
      LandXmlText({"a.txt", 1700000000, "1.0"}, OneLine(Point_2(10, 20), Point_2(110, 20)));
  ExpectValid(text);
  const ReadBack back = Read(text);
  EXPECT_EQ(back.root, (std::map<std::string, std::string>{
                           {"version", "1.2"}, {"date", "2023-11-14"}, {"time", "22:13:20"}}));
  EXPECT_EQ(back.metric, (std::map<std::string, std::string>{{"areaUnit", "squareMeter"},
                                                             {"linearUnit", "meter"},
                                                             {"volumeUnit", "cubicMeter"},
                                                             {"temperatureUnit", "celsius"},
                                                             {"pressureUnit", "HPA"},
                                                             {"angularUnit", "decimal degrees"},
                                                             {"directionUnit", "decimal degrees"}}));
  EXPECT_EQ(back.project, (std::map<std::string, std::string>{{"name", "a.txt"}}));
  EXPECT_EQ(back.application, (std::map<std::string, std::string>{{"name", "Velmaro"}, {"version", "1.0"}}));
  EXPECT_EQ(back.alignment, (std::map<std::string, std::string>{
                                {"name", "a.txt"}, {"length", "100.000000"}, {"staStart", "0.000000"}}));
  ASSERT_EQ(Kinds(back), "L");
  // Northing first.
  EXPECT_NE(text.find("<Start>20.000000 10.000000</Start>"), std::string::npos);
  EXPECT_NE(text.find("<End>20.000000 110.000000</End>"), std::string::npos);
}

TEST(LandXmlHeader, AnEmptyChainIsStillAValidDocument) {
  const std::string text = LandXmlText({"empty.txt", 0, "1.0"}, ElementList());
  ExpectValid(text);
  const ReadBack back = Read(text);
  EXPECT_EQ(back.alignment.at("length"), "0.000000");
  EXPECT_TRUE(back.pieces.empty());
}

TEST(LandXmlHeader, DateAndTimeInUtc) {
  struct Case {
    std::int64_t unixTime;
    const char* date;
    const char* time;
  };
  const Case cases[] = {
      {0, "1970-01-01", "00:00:00"},
      {951825599, "2000-02-29", "11:59:59"},  // a leap day of a century
      {1709251199, "2024-02-29", "23:59:59"},
      {1709251200, "2024-03-01", "00:00:00"},
      {4107542399, "2100-02-28", "23:59:59"},  // 2100 is no leap year
      {4107542400, "2100-03-01", "00:00:00"},
      {253402300799, "9999-12-31", "23:59:59"},
      // Outside the years 1970 to 9999: the nearer end.
      {-1, "1970-01-01", "00:00:00"},
      {253402300800, "9999-12-31", "23:59:59"},
      {INT64_MAX, "9999-12-31", "23:59:59"},
  };
  const ElementList line = OneLine(Point_2(0, 0), Point_2(1, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    const std::string text = LandXmlText({"t.txt", c.unixTime, "1.0"}, line);
    ExpectValid(text);
    const ReadBack back = Read(text);
    EXPECT_EQ(back.root.at("date"), c.date);
    EXPECT_EQ(back.root.at("time"), c.time);
  }
}

TEST(LandXmlHeader, NamesAreEscapedAndMadeUtf8) {
  struct Case {
    std::string name;
    std::string readBack;
  };
  const std::string bad = "\xEF\xBF\xBD";  // U+FFFD
  const Case cases[] = {
      {"a&b<c>\"d'e.txt", "a&b<c>\"d'e.txt"},
      {"\xE7\xBA\xBF\xE8\xB7\xAF K0.txt", "\xE7\xBA\xBF\xE8\xB7\xAF K0.txt"},  // two CJK characters, kept
      {"\xF0\x9F\x9A\x86.txt", "\xF0\x9F\x9A\x86.txt"},                        // four bytes, kept
      {"tab\tline\ncr\r.txt", "tab\tline\ncr\r.txt"},  // not turned into spaces
      {"latin\xE9.txt", "latin" + bad + ".txt"},       // a Latin-1 byte
      {"cut\xE7\xBA.txt", "cut" + bad + ".txt"},       // a sequence cut short: one character
      {"\xC0\xAF", bad + bad},                         // an overlong form
      {"\xED\xA0\x80", bad + bad + bad},               // a surrogate
      {"\xF4\x90\x80\x80", bad + bad + bad + bad},     // beyond U+10FFFF
      {std::string("nul\0.txt", 8), "nul.txt"},                  // control characters are dropped
      {"bell\x07" "del\x7F" "c1\xC2\x85.txt", "belldelc1.txt"},  // C0, DEL and C1
      {"\xEF\xBF\xBF.txt", bad + ".txt"},                          // not an XML character
  };
  const ElementList line = OneLine(Point_2(0, 0), Point_2(1, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readBack);
    const std::string text = LandXmlText({c.name, 0, "1.0"}, line);
    ExpectValid(text);
    const ReadBack back = Read(text);
    EXPECT_EQ(back.project.at("name"), c.readBack);
    EXPECT_EQ(back.alignment.at("name"), c.readBack);
  }
}

TEST(LandXmlNumbers, AValueThatRoundsToZeroHasNoSign) {
  const std::string text =
      LandXmlText({"z.txt", 0, "1.0"}, OneLine(Point_2(-1e-9, -4e-7), Point_2(100, -0.0)));
  ExpectValid(text);
  EXPECT_EQ(text.find("-0.000000"), std::string::npos);
  EXPECT_NE(text.find("<Start>0.000000 0.000000</Start>"), std::string::npos);
  EXPECT_NE(text.find("<End>0.000000 100.000000</End>"), std::string::npos);
}

// ---- Chains read back ----

struct ChainCase {
  const char* name;                // of the test
  std::filesystem::path input;     // an intersection-point file
  std::filesystem::path written;   // with .axes and .geo: the files the program wrote from it
  const char* pieces;              // Line, Spiral, Curve in the order of travel
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.input.filename().string(); }

// A case of testdata/, whose .axes and .geo lie beside it.
ChainCase InTestData(const char* name, const char* input, const char* pieces) {
  return {name, TestData(input), TestData(input), pieces};
}

class CLandXmlChain : public testing::TestWithParam<ChainCase> {};

TEST_P(CLandXmlChain, ValidAndTheGeometryReadsBack) {
  const ChainCase& c = GetParam();
  const ElementList elements = Chain(c.input);
  const std::string text = LandXmlText({c.input.filename().string(), 1700000000, "1.0"}, elements);
  ExpectValid(text);
  const ReadBack back = Read(text);
  ASSERT_EQ(Kinds(back), c.pieces);
  CheckGeometry(back);
  CompareWithAxes(back, c.written.string() + ".axes");
  CompareWithGeopak(back, c.written.string() + ".geo");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CLandXmlChain,
    testing::Values(
        // A right-hand curve with spirals of 60 and 40, a left-hand one with
        // an entry spiral only.
        InTestData("Spirals", "landxml_spirals.txt", "LSCSLSCL"),
        // Two straights at a corner without curve; a curve without spirals.
        InTestData("Plain", "landxml_plain.txt", "LLCL"),
        // Touching circles: no straight between the two curves.
        InTestData("Reverse", "landxml_reverse.txt", "LSCCSL"),
        // An arc of about 233 degrees from a centre record: no PI.
        InTestData("Centre", "landxml_centre.txt", "LSCSL"),
        // Spirals that take the whole turn: no arc between them.
        InTestData("ZeroArc", "landxml_zero_arc.txt", "LSSL"),
        // The repository's example, with the program's golden files of it.
        ChainCase{"Example", ExamplePath(), kHere.parent_path() / "tests" / "golden" / "alignment.txt",
                  "LSCSLSCSLSCSLSCSLSCSLSCSLSCSLSCSLSCSLSCSL"}),
    [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

// ---- Bytes ----

// The small case's document as checked by hand. Setting
// LANDXML_UPDATE_GOLDEN rewrites the file instead; read its diff before
// keeping it.
TEST(LandXmlGolden, SpiralsCaseByteForByte) {
  const ElementList elements = Chain(TestData("landxml_spirals.txt"));
  const std::string text = LandXmlText({"landxml_spirals.txt", 1700000000, "1.0"}, elements);
  const std::filesystem::path golden = TestData("landxml_spirals.txt.xml");
  if (std::getenv("LANDXML_UPDATE_GOLDEN")) {
    ASSERT_TRUE(WriteFile(golden, text));
    GTEST_SKIP() << "rewrote " << golden.string();
  }
  ExpectValid(ReadBytes(golden));
  EXPECT_EQ(text, ReadBytes(golden));
}

}  // namespace

// ---- Stations and the profile ----

namespace {

Station StationOf(const char* text) {
  Station station;
  EXPECT_TRUE(ParseStation(text, station)) << text;
  return station;
}

std::vector<std::string> Numbers(const std::string& text) {
  std::vector<std::string> numbers;
  size_t from = 0;
  while (from < text.size()) {
    const size_t space = text.find(' ', from);
    numbers.push_back(text.substr(from, space == std::string::npos ? std::string::npos : space - from));
    from = space == std::string::npos ? text.size() : space + 1;
  }
  return numbers;
}

TEST(LandXmlStations, StartStationEquationsAndProfile) {
  // A 2 km straight from DK10+000 with a 长链 of 20 m at DK10+500 and a
  // 短链 of 30 m (and a new prefix) where the numbering reaches DK11+000.
  StationingRecords records;
  records.start = StationOf("DK10+000");
  records.equations = {{StationOf("DK10+500"), StationOf("DK10+480"), 2},
                       {StationOf("DK11+000"), StationOf("K11+030"), 3}};
  CStationing numbering;
  ASSERT_FALSE(CStationing::Make(records, 2000, numbering));
  CProfile profile;
  ASSERT_FALSE(CProfile::Build({{0, 100, 0, 1}, {1000, 110, 10000, 2}, {2000, 105, 0, 3}}, 2000, "p", profile));
  const std::string text =
      LandXmlText({"a.txt", 0, "1.0"}, OneLine(Point_2(0, 0), Point_2(0, 2000)), numbering, &profile);
  ExpectValid(text);
  std::string errors;
  XmlDoc doc = ParseXml(text, errors);
  ASSERT_TRUE(doc) << errors;
  xmlNode* alignment = nullptr;
  for (xmlNode* section : ElementsIn(xmlDocGetRootElement(doc.get())))
    if (NameOf(section) == "Alignments") alignment = ElementsIn(section).front();
  ASSERT_NE(alignment, nullptr);
  EXPECT_EQ(AttributesOf(alignment).at("staStart"), "10000.000000");
  EXPECT_EQ(AttributesOf(alignment).at("length"), "2000.000000");
  std::vector<std::string> children;
  std::vector<std::map<std::string, std::string>> equations;
  xmlNode* prof = nullptr;
  for (xmlNode* child : ElementsIn(alignment)) {
    children.push_back(NameOf(child));
    if (NameOf(child) == "StaEquation") equations.push_back(AttributesOf(child));
    if (NameOf(child) == "Profile") prof = child;
    if (NameOf(child) == "CoordGeom") {
      EXPECT_EQ(AttributesOf(ElementsIn(child).front()).at("staStart"), "10000.000000");
    }
  }
  EXPECT_EQ(children, (std::vector<std::string>{"CoordGeom", "StaEquation", "StaEquation", "Profile"}));
  ASSERT_EQ(equations.size(), 2u);
  EXPECT_EQ(equations[0], (std::map<std::string, std::string>{{"staInternal", "10500.000000"},
                                                              {"staBack", "10500.000000"},
                                                              {"staAhead", "10480.000000"},
                                                              {"staIncrement", "increasing"},
                                                              {"desc", "DK10+500.000=DK10+480.000"}}));
  EXPECT_EQ(equations[1].at("staInternal"), "11020.000000");
  EXPECT_EQ(equations[1].at("desc"), "DK11+000.000=K11+030.000");
  ASSERT_NE(prof, nullptr);
  const std::vector<xmlNode*> aligns = ElementsIn(prof);
  ASSERT_EQ(aligns.size(), 1u);
  std::vector<std::string> kinds, texts;
  for (xmlNode* p : ElementsIn(aligns[0])) {
    kinds.push_back(NameOf(p));
    xmlChar* content = xmlNodeGetContent(p);
    texts.push_back(reinterpret_cast<const char*>(content));
    xmlFree(content);
    // Exactly a station and an elevation, which the schema alone does not
    // hold a CircCurve to.
    EXPECT_EQ(Numbers(texts.back()).size(), 2u) << texts.back();
    if (NameOf(p) == "CircCurve") {
      EXPECT_EQ(AttributesOf(p), (std::map<std::string, std::string>{{"length", "150.000000"},
                                                                     {"radius", "10000.000000"}}));
    }
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"PVI", "CircCurve", "PVI"}));
  EXPECT_EQ(texts, (std::vector<std::string>{"10000.000000 100.000000", "11000.000000 110.000000",
                                             "12000.000000 105.000000"}));
}

}  // namespace

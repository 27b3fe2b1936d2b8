// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/drawing.h"

#include <dl_dxf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "geometry/profile.h"
#include "geometry/walk.h"
#include "output/format.h"
#include "output/xml_text.h"
#include "plan/sheet.h"
#include "tables/curve_table.h"
#include "tables/main_points.h"
#include "tables/station_table.h"

namespace {

// dxflib's entity writers take its file writer; this one hands the text on
// in pieces of about chunk bytes as it is made, so that memory does not
// grow with the drawing, and prints every number through our own
// formatting, so that the bytes are the same whatever C runtime the
// program runs on. Once write has failed, the rest is dropped.
class CTextWriter : public DL_WriterA {
 public:
  CTextWriter(std::size_t chunk, const DrawingSink& write)
      : DL_WriterA("", DL_Codes::AC1015), chunk(chunk), write(write) {}

  // Hands on what is left; false when any write failed.
  bool Finish() const {
    Flush();
    return ok;
  }

  // As dxflib prints them: %.16f, then the zeros at the end cut away down
  // to one decimal.
  void dxfReal(int gc, double value) const override {
    std::string text = Format("%.16f", {value == 0 ? 0.0 : value});
    const size_t dot = text.find('.');
    size_t end = text.find_last_not_of('0');
    if (dot != std::string::npos && end < dot + 1) end = dot + 1;
    text.erase(end + 1);
    dxfString(gc, text);
  }
  void dxfInt(int gc, int value) const override { dxfString(gc, Format("%d", {value})); }
  void dxfHex(int gc, int value) const override { dxfString(gc, Format("%X", {value})); }
  void dxfString(int gc, const char* value) const override { dxfString(gc, std::string(value)); }
  void dxfString(int gc, const std::string& value) const override {
    if (!ok) return;
    FormatAppend(out, "%3d\n", {gc});
    out += value;
    out += '\n';
    if (out.size() >= chunk) Flush();
  }

 private:
  void Flush() const {
    if (ok && !out.empty()) ok = write(out);
    out.clear();
  }

  std::size_t chunk;
  const DrawingSink& write;
  mutable std::string out;
  mutable bool ok = true;
};

// Angles in degrees within [0, 360).
double Degrees(double radians) {
  double d = std::fmod(radians * (180 / pi), 360.0);
  if (d < 0) d += 360;
  return d >= 360 ? 0 : d;
}

enum Layer { Centre, Tangent, Intersection, MainPointLayer, Chainage };

// The entities section, one layer name at a time.
class CEntities {
 public:
  CEntities(DL_Dxf& dxf, CTextWriter& writer) : dxf(dxf), writer(writer) {}

  void Line(Layer layer, Point_2 a, Point_2 b) {
    dxf.writeLine(writer, DL_LineData(a.x(), a.y(), 0, b.x(), b.y(), 0), Attributes(layer));
  }
  void Polyline(Layer layer, const std::vector<Point_2>& points) {
    dxf.writePolyline(writer, DL_PolylineData(static_cast<int>(points.size()), 0, 0, 0),
                      Attributes(layer));
    for (const Point_2& p : points) dxf.writeVertex(writer, DL_VertexData(p.x(), p.y(), 0, 0));
    dxf.writePolylineEnd(writer);
  }
  // Counterclockwise from the first angle to the second (radians).
  void Arc(Layer layer, Point_2 centre, double radius, double from, double to) {
    dxf.writeArc(writer, DL_ArcData(centre.x(), centre.y(), 0, radius, Degrees(from), Degrees(to)),
                 Attributes(layer));
  }
  void Circle(Layer layer, Point_2 centre, double radius) {
    dxf.writeCircle(writer, DL_CircleData(centre.x(), centre.y(), 0, radius), Attributes(layer));
  }
  // Text at p in the direction angle (radians), aligned by hJustification
  // (0 left, 1 centre, 2 right) and vertically in the middle.
  // A DXF value ends at its line's end: the text goes in on one line.
  void Text(Layer layer, Point_2 p, double height, double angle, int hJustification,
            const std::string& text) {
    dxf.writeText(writer,
                  DL_TextData(p.x(), p.y(), 0, p.x(), p.y(), 0, height, 1, 0, hJustification, 2,
                              OneLineText(text), "CJK", angle),
                  Attributes(layer));
  }
  // Text that starts just beyond from along the unit direction out and
  // reads from left to right: turned half round where it would stand on
  // its head, and then ending there instead.
  void TextAcross(Layer layer, Point_2 from, Vector_2 out, double height, const std::string& text) {
    const double angle = std::atan2(out.y(), out.x());
    if (out.x() < -1e-9) {
      Text(layer, from, height, angle + pi, 2, text);
    } else {
      Text(layer, from, height, angle, 0, text);
    }
  }

 private:
  static DL_Attributes Attributes(Layer layer) {
    return DL_Attributes(std::string(kDrawingLayers[layer].gbk), 256, -1, "BYLAYER", 1.0);
  }

  DL_Dxf& dxf;
  CTextWriter& writer;
};

// Chord pieces of a spiral of length within tolerance of the clothoid: a
// chord c of a curve whose curvature is at most 1/R lies within c²/(8R) of
// it, and a spiral's curvature grows to 1/R at its curve end.
int DrawingSpiralChords(double radius, double length) {
  const double chord = std::sqrt(8 * (kSpiralTolerance / 2) * std::fabs(radius));
  const double pieces = std::ceil(length / std::max(chord, 1e-3));
  return static_cast<int>(std::clamp(pieces, 1.0, 1e6));
}

// A spiral as the polyline through points of the exact clothoid, in the
// order of travel: the entry spiral from ZH, the exit spiral toward HZ.
void DrawSpiral(CEntities& out, const CUnitCurve& curve, Side side) {
  const int n = DrawingSpiralChords(curve.Radius(), curve.SpiralLength(side));
  std::vector<Point_2> points;
  for (int j = 0; j <= n; ++j) points.push_back(SpiralStep(curve, side, j, n));
  out.Polyline(Centre, points);
}

void DrawArc(CEntities& out, const CUnitCurve& curve) {
  const Point_2 centre = curve.center();
  if (curve.Sense() > 0) {
    out.Arc(Centre, centre, curve.Radius(), curve.angleIn, curve.angleOut);
  } else {
    out.Arc(Centre, centre, curve.Radius(), curve.angleOut, curve.angleIn);
  }
}

// The centre line in the order of travel, every piece that is written
// (IsWrittenLength): straights as lines, arcs as arcs, spirals as
// polylines.
void DrawCentreLine(CEntities& out, const CWalk& walk) {
  for (size_t i = 0; i < walk.Size(); ++i) {
    const Piece piece = walk.At(i);
    if (!IsWrittenLength(piece.length)) continue;
    switch (piece.part) {
      case Part::Straight: out.Line(Centre, piece.Line().source(), piece.Line().target()); break;
      case Part::EntrySpiral: DrawSpiral(out, piece.Curve(), Side::Entry); break;
      case Part::Arc: DrawArc(out, piece.Curve()); break;
      case Part::ExitSpiral: DrawSpiral(out, piece.Curve(), Side::Exit); break;
    }
  }
}

// A 3D polyline on the layer 中线3D (POLYLINE with its VERTEX entities and
// SEQEND, which dxflib writes only as 2D polylines in this release).
void Polyline3d(CTextWriter& w, const std::vector<std::array<double, 3>>& points) {
  const std::string layer(kProfileLayer.gbk);
  const auto head = [&](const char* type) {
    w.entity(type);
    w.dxfString(100, "AcDbEntity");
    w.dxfString(8, layer);
  };
  head("POLYLINE");
  w.dxfString(100, "AcDb3dPolyline");
  w.dxfInt(66, 1);
  w.coord(10, 0, 0, 0);
  w.dxfInt(70, 8);  // a 3D polyline
  for (const auto& [x, y, z] : points) {
    head("VERTEX");
    w.dxfString(100, "AcDbVertex");
    w.dxfString(100, "AcDb3dPolylineVertex");
    w.coord(10, x, y, z);
    w.dxfInt(70, 32);  // a vertex of a 3D polyline
  }
  head("SEQEND");
}

// The longest chord within kChordTolerance of a curve whose radius is at
// least radius: a chord c lies within c²/(8R) of it. Half the tolerance
// leaves room for the rounding of the coordinates.
double LongestChord(double radius) { return std::max(std::sqrt(8 * (kChordTolerance / 2) * radius), 1e-3); }

// The places where the profile's formula changes: its points and the ends
// of its vertical curves, with the radius that holds up to the next one
// (HUGE_VAL on an even grade).
std::vector<std::pair<double, double>> ProfileBreaks(const CProfile& profile) {
  std::vector<std::pair<double, double>> breaks;
  for (const GradeChange& c : profile.Changes()) {
    if (c.HasCurve()) {
      breaks.emplace_back(c.begin, c.point.radius);
      breaks.emplace_back(c.point.distance, c.point.radius);
      breaks.emplace_back(c.end, HUGE_VAL);
    } else {
      breaks.emplace_back(c.point.distance, HUGE_VAL);
    }
  }
  return breaks;
}

// The centre line within the profile's ends in 3D: one polyline per piece
// of the line, through its ends, the profile's breaks on it and enough
// stations between them that every chord stays within kChordTolerance of
// the line, in plan by the piece's smallest radius and in height by the
// vertical curve's.
void DrawCentreLine3d(CTextWriter& w, const CWalk& walk, const CProfile& profile) {
  const std::vector<std::pair<double, double>> breaks = ProfileBreaks(profile);
  const double from = breaks.front().first, to = breaks.back().first;
  for (size_t i = 0; i < walk.Size(); ++i) {
    const Piece piece = walk.At(i);
    const double a = std::max(piece.start, from), b = std::min(piece.end, to);
    if (!IsWrittenLength(piece.length) || !(b - a > 0)) continue;
    const double planRadius = piece.part == Part::Straight ? HUGE_VAL : std::fabs(piece.Curve().Radius());
    // The stretches of the piece between breaks, each with its radius.
    std::vector<std::pair<double, double>> stretches;
    auto next = std::upper_bound(breaks.begin(), breaks.end(), a,
                                 [](double s, const std::pair<double, double>& p) { return s < p.first; });
    double at = a, radius = next == breaks.begin() ? HUGE_VAL : std::prev(next)->second;
    for (; next != breaks.end() && next->first < b; ++next) {
      if (next->first > at) stretches.emplace_back(at, radius), at = next->first;
      radius = next->second;
    }
    stretches.emplace_back(at, radius);
    std::vector<std::array<double, 3>> points;
    for (size_t k = 0; k < stretches.size(); ++k) {
      const double start = stretches[k].first, end = k + 1 < stretches.size() ? stretches[k + 1].first : b;
      const double chord = LongestChord(std::min(planRadius, stretches[k].second));
      const int n = static_cast<int>(std::clamp(std::ceil((end - start) / chord), 1.0, 1e6));
      for (int j = 0; j < n || (j == n && k + 1 == stretches.size()); ++j) {
        const double s = j == n ? end : start + (end - start) * j / n;
        const Point_2 p = walk.Evaluate(i, s).point;
        points.push_back({p.x(), p.y(), profile.At(s).design});
      }
    }
    Polyline3d(w, points);
  }
}

std::vector<Point_2> TangentPoints(const CurveTable& table) {
  std::vector<Point_2> points;
  for (const CurveRow& row : table.rows) {
    if (row.point) points.push_back(*row.point);
  }
  return points;
}

// A circle and the name at every intersection point, the name on the
// outside of the bend (where the straights in and out open away).
void DrawIntersections(CEntities& out, const CurveTable& table) {
  const std::vector<const CurveRow*> rows = [&] {
    std::vector<const CurveRow*> r;
    for (const CurveRow& row : table.rows) {
      if (row.point) r.push_back(&row);
    }
    return r;
  }();
  for (size_t i = 1; i + 1 < rows.size(); ++i) {
    if (rows[i]->role != RowRole::Curve && rows[i]->role != RowRole::Corner) continue;
    const Point_2 p = *rows[i]->point, a = *rows[i - 1]->point, b = *rows[i + 1]->point;
    const double in = std::atan2(p.y() - a.y(), p.x() - a.x()), outAngle = std::atan2(b.y() - p.y(), b.x() - p.x());
    Vector_2 away = Unit(in) + (-1.0) * Unit(outAngle);
    const double length = std::hypot(away.x(), away.y());
    away = length > 1e-6 ? (1 / length) * away : Unit(in - pi / 2);
    out.Circle(Intersection, p, 0.5 * kLabelHeight);
    out.Text(Intersection, p + (2 * kLabelHeight) * away, kLabelHeight, 0, 1, rows[i]->name);
  }
}

// A tick across the line and the name and station at every main point of
// a curve, on the curve's inside.
void DrawMainPoints(CEntities& out, const CurveTable& table) {
  for (const MainPoint& m : MainPointList(table)) {
    if (!m.onCurve) continue;
    out.Line(MainPointLayer, m.point + (-0.2 * kLabelHeight) * m.inside, m.point + (1.2 * kLabelHeight) * m.inside);
    out.TextAcross(MainPointLayer, m.point + (1.5 * kLabelHeight) * m.inside, m.inside, kLabelHeight,
                   m.name + " " + StationText(table.numbering, m.station));
  }
}

// Ticks across the line every 100 m of the numbering in force and at
// every kilometre a longer one with its post label K1, K2, … (the prefix
// in force) on the right of the direction of travel, drawn as the station
// rows are computed; at each equation a long tick with its text on the
// left. The start has no tick.
void DrawChainage(CEntities& out, const CurveTable& table) {
  ForEachStation(table, 100, [&](const StationRow& row) {
    const Point_2 p = row.point;
    const Vector_2 right(std::cos(row.azimuth), -std::sin(row.azimuth));
    if (row.equation) {
      out.Line(Chainage, p + (-kPostHeight) * right, p + kPostHeight * right);
      out.TextAcross(Chainage, p + (-1.3 * kPostHeight) * right, -right, kPostHeight, EquationText(*row.equation));
      return true;
    }
    const CStationing::Value station = table.numbering.At(row.station);
    const double hundreds = std::round(station.value / 100);
    if (!(row.station > kCoincidence) || std::fabs(station.value - hundreds * 100) > kCoincidence) return true;
    const auto number = static_cast<long long>(hundreds);
    const double half = number % 10 == 0 ? kPostHeight : 0.5 * kLabelHeight;
    out.Line(Chainage, p + (-half) * right, p + half * right);
    if (number % 10 == 0) {
      out.TextAcross(Chainage, p + (1.3 * kPostHeight) * right, right, kPostHeight,
                     Format("%s%lld", {station.prefix, number / 10}));
    }
    return true;
  });
}

// The width to height of the window a CAD program opens the drawing in.
constexpr double kViewAspect = 1.5;

// A point of the header that has no height: $LIMMIN, $VIEWCTR, ….
void Point2d(CTextWriter& w, double x, double y) {
  w.dxfReal(10, x);
  w.dxfReal(20, y);
}

// The height of the view that shows everything between low and high in a
// window of kViewAspect.
double ViewHeight(Point_2 low, Point_2 high) { return std::max(high.y() - low.y(), (high.x() - low.x()) / kViewAspect); }

void WriteHeader(DL_Dxf& dxf, CTextWriter& w, std::int64_t timeStamp, Point_2 low, Point_2 high) {
  dxf.writeHeader(w);
  w.dxfString(9, "$DWGCODEPAGE");
  w.dxfString(3, "ANSI_936");
  w.dxfString(9, "$INSUNITS");
  w.dxfInt(70, 6);  // metres
  w.dxfString(9, "$MEASUREMENT");
  w.dxfInt(70, 1);  // metric
  // Julian dates.
  const double date = 2440587.5 + static_cast<double>(timeStamp) / 86400;
  for (const char* name : {"$TDCREATE", "$TDUPDATE"}) {
    w.dxfString(9, name);
    w.dxfReal(40, date);
  }
  w.dxfString(9, "$EXTMIN");
  w.coord(10, low.x(), low.y(), 0);
  w.dxfString(9, "$EXTMAX");
  w.coord(10, high.x(), high.y(), 0);
  // The drawing's limits: the extents widened to the proportions of an A3
  // sheet about their middle, so that plotting the limits fills the sheet.
  const Point_2 middle = CGAL::midpoint(low, high);
  const double width = high.x() - low.x(), height = high.y() - low.y();
  const double ratio = kA3.width / kA3.height;
  const Vector_2 half(0.5 * std::max(width, height * ratio), 0.5 * std::max(height, width / ratio));
  w.dxfString(9, "$LIMMIN");
  Point2d(w, (middle - half).x(), (middle - half).y());
  w.dxfString(9, "$LIMMAX");
  Point2d(w, (middle + half).x(), (middle + half).y());
  // The paper: an A3 sheet in millimetres.
  w.dxfString(9, "$PLIMMIN");
  Point2d(w, 0, 0);
  w.dxfString(9, "$PLIMMAX");
  Point2d(w, kA3.width, kA3.height);
  // The view of programs that take it from the header, as *Active has it.
  w.dxfString(9, "$VIEWCTR");
  Point2d(w, middle.x(), middle.y());
  w.dxfString(9, "$VIEWSIZE");
  w.dxfReal(40, ViewHeight(low, high));
  w.sectionEnd();
}

// The text style of every label: a Chinese TrueType font that every
// Chinese Windows has, named by its file (group 3) as well as by its family
// (the ACAD extended data), where dxflib's style record leaves the file
// empty.
void WriteCjkStyle(CTextWriter& w) {
  w.dxfString(0, "STYLE");
  w.handle();
  w.dxfString(100, "AcDbSymbolTableRecord");
  w.dxfString(100, "AcDbTextStyleTableRecord");
  w.dxfString(2, "CJK");
  w.dxfInt(70, 0);
  w.dxfReal(40, 0);  // no fixed height
  w.dxfReal(41, 1);
  w.dxfReal(50, 0);
  w.dxfInt(71, 0);
  w.dxfReal(42, kLabelHeight);
  w.dxfString(3, "simhei.ttf");
  w.dxfString(4, "");
  w.dxfString(1001, "ACAD");
  w.dxfString(1000, "SimHei");
  w.dxfInt(1071, 0);
}

// The viewport table with the one view *Active, which a CAD program opens
// with: the whole alignment, where dxflib's own shows a sheet at the
// origin, kilometres away from any survey coordinate.
void WriteViewport(CTextWriter& w, Point_2 low, Point_2 high) {
  w.dxfString(0, "TABLE");
  w.dxfString(2, "VPORT");
  w.dxfHex(5, 0x8);
  w.dxfString(100, "AcDbSymbolTable");
  w.dxfInt(70, 1);
  w.dxfString(0, "VPORT");
  w.handle();
  w.dxfString(100, "AcDbSymbolTableRecord");
  w.dxfString(100, "AcDbViewportTableRecord");
  w.dxfString(2, "*Active");
  w.dxfInt(70, 0);
  const std::pair<int, double> reals[] = {
      {10, 0}, {20, 0}, {11, 1}, {21, 1},                                                  // the whole screen
      {12, (low.x() + high.x()) / 2}, {22, (low.y() + high.y()) / 2},                              // view centre
      {13, 0}, {23, 0}, {14, 10}, {24, 10}, {15, 10}, {25, 10},                            // snap, grid
      {16, 0}, {26, 0}, {36, 1}, {17, 0}, {27, 0}, {37, 0},                                // looking down
      {40, ViewHeight(low, high)}, {41, kViewAspect}, {42, 50}, {43, 0}, {44, 0},  // height, lens
      {50, 0}, {51, 0}};
  for (const auto& [code, value] : reals) w.dxfReal(code, value);
  const std::pair<int, int> ints[] = {{71, 0}, {72, 100}, {73, 1}, {74, 3}, {75, 1}, {76, 1},
                                      {77, 0}, {78, 0}, {281, 0}, {65, 1}};
  for (const auto& [code, value] : ints) w.dxfInt(code, value);
  // The user coordinate system is the world's.
  const std::pair<int, double> ucs[] = {{110, 0}, {120, 0}, {130, 0}, {111, 1}, {121, 0},
                                        {131, 0}, {112, 0}, {122, 1}, {132, 0}};
  for (const auto& [code, value] : ucs) w.dxfReal(code, value);
  w.dxfInt(79, 0);
  w.dxfReal(146, 0);
  w.dxfString(0, "ENDTAB");
}

void WriteTables(DL_Dxf& dxf, CTextWriter& w, Point_2 low, Point_2 high, bool profiled) {
  w.sectionTables();
  WriteViewport(w, low, high);
  w.tableLinetypes(3);
  dxf.writeLinetype(w, DL_LinetypeData("BYBLOCK", "", 0, 0, 0));
  dxf.writeLinetype(w, DL_LinetypeData("BYLAYER", "", 0, 0, 0));
  dxf.writeLinetype(w, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0));
  w.tableEnd();
  w.tableLayers(1 + static_cast<int>(std::size(kDrawingLayers)) + (profiled ? 1 : 0));
  dxf.writeLayer(w, DL_LayerData("0", 0), DL_Attributes("", 7, -1, "CONTINUOUS", 1));
  for (const DrawingLayer& layer : kDrawingLayers) {
    dxf.writeLayer(w, DL_LayerData(std::string(layer.gbk), 0),
                   DL_Attributes("", layer.colour, -1, "CONTINUOUS", 1));
  }
  if (profiled)
    dxf.writeLayer(w, DL_LayerData(std::string(kProfileLayer.gbk), 0),
                   DL_Attributes("", kProfileLayer.colour, -1, "CONTINUOUS", 1));
  w.tableEnd();
  w.tableStyle(2);
  dxf.writeStyle(w, DL_StyleData("Standard", 0, 0, 1, 0, 0, 2.5, "txt", ""));
  WriteCjkStyle(w);
  w.tableEnd();
  dxf.writeView(w);
  dxf.writeUcs(w);
  w.tableAppid(1);
  dxf.writeAppid(w, "ACAD");
  w.tableEnd();
  dxf.writeDimStyle(w, 2.5, 1.25, 0.625, 0.625, 2.5);
  dxf.writeBlockRecord(w);
  w.tableEnd();
  w.sectionEnd();
  w.sectionBlocks();
  for (const char* name : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
    dxf.writeBlock(w, DL_BlockData(name, 0, 0, 0, 0));
    dxf.writeEndBlock(w, name);
  }
  w.sectionEnd();
}

// The corners of the drawing, with room for the labels beyond the line,
// or why there is no drawing.
std::optional<Error> Extents(const CurveTable& table, Point_2& low, Point_2& high) {
  if (table.chain.lines.empty()) return Error{Message::NoElements, 0, 0, {}, {}};
  if (table.error) return Error{Message::DrawingMismatch, 0, 0, {}, {}};
  low = Point_2(HUGE_VAL, HUGE_VAL);
  high = Point_2(-HUGE_VAL, -HUGE_VAL);
  auto extend = [&](Point_2 p) {
    low = Point_2(std::min(low.x(), p.x()), std::min(low.y(), p.y()));
    high = Point_2(std::max(high.x(), p.x()), std::max(high.y(), p.y()));
  };
  for (const CurveRow& row : table.rows) {
    if (row.point) extend(*row.point);
  }
  for (const CUnitLine* line : table.chain.lines) {
    extend(line->source());
    extend(line->target());
  }
  if (!std::isfinite(low.x() + low.y() + high.x() + high.y())) return Error{Message::DrawingNotFinite, 0, 0, {}, {}};
  // Beyond any railway: its 100 m ticks alone would take hours.
  if (!(table.chain.length <= kLongestDrawing))
    return Error{Message::DrawingTooLong, 0, 0, {}, {FixedText(kLongestDrawing / 1000, 0)}};
  const Vector_2 margin(10 * kLabelHeight, 10 * kLabelHeight);
  low = low + (-1.0) * margin;
  high = high + margin;
  return std::nullopt;
}

}  // namespace

std::optional<Error> DrawingError(const CurveTable& table) {
  Point_2 low, high;
  return Extents(table, low, high);
}

bool StreamDrawingDxf(const CurveTable& table, std::int64_t timeStamp, std::size_t chunk,
                      const DrawingSink& write, const CProfile* profile) {
  Point_2 low, high;
  if (Extents(table, low, high)) return false;
  const std::vector<Point_2> tangents = TangentPoints(table);
  CTextWriter w(chunk, write);
  DL_Dxf dxf;
  WriteHeader(dxf, w, timeStamp, low, high);
  WriteTables(dxf, w, low, high, profile != nullptr);
  w.sectionEntities();
  CEntities out(dxf, w);
  DrawCentreLine(out, table.chain.walk);
  if (tangents.size() >= 2) out.Polyline(Tangent, tangents);
  DrawIntersections(out, table);
  DrawMainPoints(out, table);
  DrawChainage(out, table);
  if (profile) DrawCentreLine3d(w, table.chain.walk, *profile);
  w.sectionEnd();
  dxf.writeObjects(w);
  dxf.writeObjectsEnd(w);
  w.dxfEOF();
  return w.Finish();
}

DrawingResult DrawingDxf(const CurveTable& table, std::int64_t timeStamp, const CProfile* profile) {
  DrawingResult result;
  result.error = DrawingError(table);
  if (result.error) return result;
  StreamDrawingDxf(table, timeStamp, std::numeric_limits<std::size_t>::max(), [&](std::string_view bytes) {
    result.dxf += bytes;
    return true;
  }, profile);
  return result;
}

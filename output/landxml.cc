// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/landxml.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/variant/get.hpp>
#include <algorithm>
#include <cmath>

#include <CGAL/intersections.h>

#include "geometry/walk.h"
#include "output/format.h"
#include "output/time_stamp.h"
#include "output/xml_writer.h"

namespace {


using ElementList = std::list<std::unique_ptr<CUnitBase>>;

// Lengths, coordinates and stations are written with six decimals; one
// that rounds to zero without its sign, since -0.000000 would read as a
// negative zero.
constexpr int kDecimals = 6;

// A point element: northing first, then easting.
void AppendPoint(CXmlWriter& xml, std::string_view tag, const Point_2& p) {
  xml.Start(tag).Content().Number(p.y()).Text(" ").Number(p.x()).Close();
}

// The date and time attributes of the root, in UTC.
void AppendDateTime(CXmlWriter& xml, std::int64_t unixTime) {
  const std::int64_t t = std::clamp<std::int64_t>(unixTime, 0, kLastStampSecond);
  const long dayCount = static_cast<long>(t / 86400);
  const int second = static_cast<int>(t % 86400);
  const boost::gregorian::date day =
      boost::gregorian::date(1970, 1, 1) + boost::gregorian::days(dayCount);
  const boost::gregorian::date::ymd_type ymd = day.year_month_day();
  xml.Attribute("date", Format("%04d-%02d-%02d", {static_cast<int>(ymd.year),
                                                  static_cast<int>(ymd.month.as_number()),
                                                  static_cast<int>(ymd.day)}));
  xml.Attribute("time", Format("%02d:%02d:%02d", {second / 3600, second / 60 % 60, second % 60}));
}

// Where the tangent through start in direction ds meets the tangent through
// end in direction de, when that point lies ahead of start and before end.
// Worked out relative to start, so that coordinates of millions of metres
// cost no precision when the two tangents are almost parallel.
std::optional<Point_2> TangentsMeet(const Point_2& start, const Vector_2& ds, const Point_2& end,
                                    const Vector_2& de) {
  const Point_2 origin(0, 0);
  const Point_2 local = origin + (end - start);
  const auto crossing = CGAL::intersection(Line_2(origin, ds), Line_2(local, de));
  if (!crossing) return std::nullopt;
  const Point_2* point = boost::get<Point_2>(&*crossing);
  if (!point) return std::nullopt;
  const Vector_2 ahead = *point - origin;
  if (!(ahead * ds > 0) || !((local - *point) * de > 0)) return std::nullopt;
  const Point_2 meet = start + ahead;
  if (!IsFinite(meet)) return std::nullopt;
  return meet;
}

const char* Rotation(const CUnitCurve& curve) {
  return curve.Sense() > 0 ? "ccw" : "cw";
}

void AppendLine(CXmlWriter& xml, const CUnitLine& line, double length, double station) {
  xml.Start("Line").Attribute("length", length).Attribute("staStart", station).Children();
  AppendPoint(xml, "Start", line.source());
  AppendPoint(xml, "End", line.target());
  xml.End();
}

// One transition spiral between a straight and the arc of radius R: the
// entry spiral runs from the straight to the arc, the exit spiral from the
// arc to the straight. ds and de are the directions of travel at its two
// ends.
struct Transition {
  Point_2 start, end;
  Vector_2 ds, de;
  double length;
  double radius;
  Side side;
};

Transition TransitionOf(const CUnitCurve& curve, Side side) {
  const Point_2 outer = curve.SpiralOuterEnd(side), inner = curve.ArcEnd(side);
  const Vector_2 atOuter = Unit(curve.SpiralOuterAngle(side));
  const Vector_2 atInner = Unit(curve.TravelAngle(curve.ArcEndAngle(side)));
  if (side == Side::Entry) return {outer, inner, atOuter, atInner, curve.lengthIn, curve.Radius(), side};
  return {inner, outer, atInner, atOuter, curve.lengthOut, curve.Radius(), side};
}

void AppendSpiral(CXmlWriter& xml, const Transition& spiral, const char* rot, double station) {
  // Tangents that do not meet ahead belong to a spiral that turns through
  // a right angle or more, at least pi * R long, which no design has; the
  // middle of the chord then stands in for the point the schema requires.
  const Point_2 meet = TangentsMeet(spiral.start, spiral.ds, spiral.end, spiral.de)
                         .value_or(CGAL::midpoint(spiral.start, spiral.end));
  xml.Start("Spiral").Attribute("length", spiral.length);
  if (spiral.side == Side::Entry)
    xml.Attribute("radiusStart", "INF").Attribute("radiusEnd", spiral.radius);
  else
    xml.Attribute("radiusStart", spiral.radius).Attribute("radiusEnd", "INF");
  xml.Attribute("rot", rot).Attribute("spiType", "clothoid").Attribute("staStart", station).Children();
  AppendPoint(xml, "Start", spiral.start);
  AppendPoint(xml, "PI", meet);
  AppendPoint(xml, "End", spiral.end);
  xml.End();
}

void AppendArc(CXmlWriter& xml, const CUnitCurve& curve, double radius, double length,
               double station) {
  const Point_2 start = curve.GetEntryPoint();
  const Point_2 end = curve.GetExitPoint();
  // An arc of half a turn or more has no meeting point ahead of it.
  const std::optional<Point_2> meet = TangentsMeet(
      start, Unit(curve.GetEntryAngle()), end, Unit(curve.GetExitAngle()));
  xml.Start("Curve").Attribute("rot", Rotation(curve)).Attribute("crvType", "arc");
  xml.Attribute("radius", radius).Attribute("length", length).Attribute("staStart", station).Children();
  AppendPoint(xml, "Start", start);
  AppendPoint(xml, "Center", curve.center());
  AppendPoint(xml, "End", end);
  if (meet) AppendPoint(xml, "PI", *meet);
  xml.End();
}

// The pieces of the chain in the order of travel, those no longer than
// kZeroLength left out (IsWrittenLength); the stations advance from start
// as the Geopak writer's do (SpiralStations::Written), so that both files
// have the same stations. Returns the station where the chain ends.
double AppendCoordGeom(CXmlWriter& xml, const ElementList& elements, double start) {
  return WalkPieces(elements, SpiralStations::Written, start, [&](const Piece& piece) {
    if (!IsWrittenLength(piece.length)) return;
    switch (piece.part) {
      case Part::Straight: AppendLine(xml, piece.Line(), piece.length, piece.start); break;
      case Part::EntrySpiral:
        AppendSpiral(xml, TransitionOf(piece.Curve(), Side::Entry), Rotation(piece.Curve()), piece.start);
        break;
      case Part::Arc: AppendArc(xml, piece.Curve(), piece.Curve().Radius(), piece.length, piece.start); break;
      case Part::ExitSpiral:
        AppendSpiral(xml, TransitionOf(piece.Curve(), Side::Exit), Rotation(piece.Curve()), piece.start);
        break;
    }
  });
}

void AppendStaEquations(CXmlWriter& xml, const CStationing& numbering, double start) {
  for (const CStationing::Equation& equation : numbering.Equations()) {
    xml.Start("StaEquation").Attribute("staInternal", start + equation.distance);
    xml.Attribute("staBack", equation.back.value).Attribute("staAhead", equation.ahead.value);
    xml.Attribute("staIncrement", "increasing");
    xml.Attribute("desc", EquationText(equation)).Empty();
  }
}

void AppendProfile(CXmlWriter& xml, const CProfile& profile, const std::string& name, double start) {
  xml.Start("Profile").Attribute("name", name).Attribute("staStart", start + profile.Changes().front().point.distance);
  xml.Children();
  xml.Start("ProfAlign").Attribute("name", name).Children();
  for (const GradeChange& change : profile.Changes()) {
    if (change.HasCurve()) {
      xml.Start("CircCurve").Attribute("length", change.length).Attribute("radius", change.point.radius);
    } else {
      xml.Start("PVI");
    }
    // "station elevation", the station continuous.
    xml.Content().Number(start + change.point.distance).Text(" ").Number(change.point.elevation).Close();
  }
  xml.End();
  xml.End();
}

}  // namespace

std::string LandXmlText(const LandXmlHeader& header, const ElementList& elements, const CStationing& numbering,
                        const CProfile* profile) {
  // The pieces of CoordGeom first, since the alignment's length comes
  // before them; their stations are continuous from the start station.
  const double start = numbering.At(0).value;
  CXmlWriter geometry(2, kDecimals, 4);
  const double length = AppendCoordGeom(geometry, elements, start) - start;

  CXmlWriter xml(2, kDecimals);
  xml.Declaration();
  xml.Start("LandXML").Attribute("xmlns", "http://www.landxml.org/schema/LandXML-1.2");
  xml.Attribute("version", "1.2");
  AppendDateTime(xml, header.unixTime);
  xml.Children();
  xml.Start("Units").Children();
  xml.Start("Metric").Attribute("areaUnit", "squareMeter").Attribute("linearUnit", "meter");
  xml.Attribute("volumeUnit", "cubicMeter").Attribute("temperatureUnit", "celsius");
  xml.Attribute("pressureUnit", "HPA").Attribute("angularUnit", "decimal degrees");
  xml.Attribute("directionUnit", "decimal degrees").Empty();
  xml.End();
  xml.Start("Project").Attribute("name", header.name).Empty();
  xml.Start("Application").Attribute("name", "Velmaro").Attribute("version", header.version).Empty();
  xml.Start("Alignments").Children();
  xml.Start("Alignment").Attribute("name", header.name).Attribute("length", length);
  xml.Attribute("staStart", start).Children();
  xml.Start("CoordGeom").Children().Markup(geometry.Bytes()).End();
  AppendStaEquations(xml, numbering, start);
  if (profile) AppendProfile(xml, *profile, header.name, start);
  xml.End();
  xml.End();
  xml.End();
  return xml.Take();
}

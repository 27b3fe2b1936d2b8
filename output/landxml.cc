#include "output/landxml.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/variant/get.hpp>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include <CGAL/intersections.h>

#include "geometry/elements.h"
#include "output/format.h"
#include "output/xml_text.h"

namespace {

// Lines and arcs shorter than this are not written (the zero test).
constexpr double kZeroLength = 1e-6;

// 9999-12-31 23:59:59 UTC, the last second with a four-digit year.
constexpr std::int64_t kLastSecond = 253402300799;

using ElementList = std::list<std::unique_ptr<CUnitBase>>;

// A length or coordinate with six decimals. A value that rounds to zero
// is written without its sign: -0.000000 would read as a negative zero.
void AppendNumber(std::string& out, double value) {
  out += FixedText(value, 6);
}

void AppendAttribute(std::string& out, std::string_view name, double value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendNumber(out, value);
  out += '"';
}

// A point element: northing first, then easting.
void AppendPoint(std::string& out, std::string_view tag, const Point_2& p) {
  out += "          <";
  out += tag;
  out += '>';
  AppendNumber(out, p.y());
  out += ' ';
  AppendNumber(out, p.x());
  out += "</";
  out += tag;
  out += ">\n";
}

void AppendTextAttribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendXmlEscaped(out, value);
  out += '"';
}

// The date and time attributes of the root, in UTC.
void AppendDateTime(std::string& out, std::int64_t unixTime) {
  const std::int64_t t = std::clamp<std::int64_t>(unixTime, 0, kLastSecond);
  const long dayCount = static_cast<long>(t / 86400);
  const int second = static_cast<int>(t % 86400);
  const boost::gregorian::date day =
      boost::gregorian::date(1970, 1, 1) + boost::gregorian::days(dayCount);
  const boost::gregorian::date::ymd_type ymd = day.year_month_day();
  FormatAppend(out, " date=\"%04d-%02d-%02d\" time=\"%02d:%02d:%02d\"",
               {static_cast<int>(ymd.year), static_cast<int>(ymd.month.as_number()),
                static_cast<int>(ymd.day), second / 3600, second / 60 % 60, second % 60});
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

void AppendLine(std::string& out, const CUnitLine& line, double length, double station) {
  out += "        <Line";
  AppendAttribute(out, "length", length);
  AppendAttribute(out, "staStart", station);
  out += ">\n";
  AppendPoint(out, "Start", line.source());
  AppendPoint(out, "End", line.target());
  out += "        </Line>\n";
}

// One transition spiral between a straight and the arc of radius R:
// entering runs from the straight to the arc, else from the arc to the
// straight. ds and de are the directions of travel at its two ends.
struct SpiralPiece {
  Point_2 start, end;
  Vector_2 ds, de;
  double length;
  double radius;
  bool entering;
};

void AppendSpiral(std::string& out, const SpiralPiece& spiral, const char* rot, double station) {
  // Tangents that do not meet ahead belong to a spiral that turns through
  // a right angle or more, at least pi * R long, which no design has; the
  // middle of the chord then stands in for the point the schema requires.
  const Point_2 meet = TangentsMeet(spiral.start, spiral.ds, spiral.end, spiral.de)
                         .value_or(CGAL::midpoint(spiral.start, spiral.end));
  out += "        <Spiral";
  AppendAttribute(out, "length", spiral.length);
  if (spiral.entering) {
    out += " radiusStart=\"INF\"";
    AppendAttribute(out, "radiusEnd", spiral.radius);
  } else {
    AppendAttribute(out, "radiusStart", spiral.radius);
    out += " radiusEnd=\"INF\"";
  }
  out += " rot=\"";
  out += rot;
  out += "\" spiType=\"clothoid\"";
  AppendAttribute(out, "staStart", station);
  out += ">\n";
  AppendPoint(out, "Start", spiral.start);
  AppendPoint(out, "PI", meet);
  AppendPoint(out, "End", spiral.end);
  out += "        </Spiral>\n";
}

void AppendArc(std::string& out, const CUnitCurve& curve, double radius, double length,
               double station) {
  const Point_2 start = curve.GetEntryPoint();
  const Point_2 end = curve.GetExitPoint();
  // An arc of half a turn or more has no meeting point ahead of it.
  const std::optional<Point_2> meet =
      TangentsMeet(start, Unit(curve.GetEntryAngle()), end, Unit(curve.GetExitAngle()));
  out += "        <Curve rot=\"";
  out += Rotation(curve);
  out += "\" crvType=\"arc\"";
  AppendAttribute(out, "radius", radius);
  AppendAttribute(out, "length", length);
  AppendAttribute(out, "staStart", station);
  out += ">\n";
  AppendPoint(out, "Start", start);
  AppendPoint(out, "Center", curve.center());
  AppendPoint(out, "End", end);
  if (meet) AppendPoint(out, "PI", *meet);
  out += "        </Curve>\n";
}

// The entry spiral, the arc and the exit spiral of one curve element;
// advances the station over each as the Geopak writer does, so that both
// files have the same stations.
void AppendCurve(std::string& out, const CUnitCurve& curve, double& station) {
  const double R = curve.Radius();
  if (SpiralIsWritten(curve.lengthIn)) {
    AppendSpiral(out,
                 {curve.GetEntrySpiralStart(), curve.GetEntryPoint(), Unit(curve.GetEntrySpiralStartAngle()),
                  Unit(curve.GetEntryAngle()), curve.lengthIn, R, true},
                 Rotation(curve), station);
    station += curve.lengthIn;
  }
  const double arc = curve.GetArcLength();
  if (!(arc < kZeroLength)) AppendArc(out, curve, R, arc, station);
  station += arc;
  if (SpiralIsWritten(curve.lengthOut)) {
    AppendSpiral(out,
                 {curve.GetExitPoint(), curve.GetExitSpiralEnd(), Unit(curve.GetExitAngle()),
                  Unit(curve.GetExitSpiralEndAngle()), curve.lengthOut, R, false},
                 Rotation(curve), station);
    station += curve.lengthOut;
  }
}

// The pieces of the chain in the order of travel; returns the station
// where the chain ends.
double AppendCoordGeom(std::string& out, const ElementList& elements) {
  double station = 0;
  for (const auto& element : elements) {
    if (element->GetType() == UnitType::Line) {
      const CUnitLine& line = static_cast<const CUnitLine&>(*element);
      const double length = std::sqrt(line.squared_length());
      if (!(length < kZeroLength)) AppendLine(out, line, length, station);
      station += length;
    } else if (element->GetType() == UnitType::Curve) {
      AppendCurve(out, static_cast<const CUnitCurve&>(*element), station);
    }
  }
  return station;
}

}  // namespace

std::string LandXmlText(const LandXmlHeader& header, const ElementList& elements) {
  std::string geometry;
  const double length = AppendCoordGeom(geometry, elements);

  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\"";
  AppendDateTime(out, header.unixTime);
  out += ">\n";
  out += "  <Units>\n";
  out += "    <Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\""
         " temperatureUnit=\"celsius\" pressureUnit=\"HPA\" angularUnit=\"decimal degrees\""
         " directionUnit=\"decimal degrees\"/>\n";
  out += "  </Units>\n";
  out += "  <Project";
  AppendTextAttribute(out, "name", header.name);
  out += "/>\n";
  out += "  <Application name=\"Velmaro\"";
  AppendTextAttribute(out, "version", header.version);
  out += "/>\n";
  out += "  <Alignments>\n";
  out += "    <Alignment";
  AppendTextAttribute(out, "name", header.name);
  AppendAttribute(out, "length", length);
  AppendAttribute(out, "staStart", 0.0);
  out += ">\n";
  out += "      <CoordGeom>\n";
  out += geometry;
  out += "      </CoordGeom>\n";
  out += "    </Alignment>\n";
  out += "  </Alignments>\n";
  out += "</LandXML>\n";
  return out;
}

std::optional<std::int64_t> ParseSourceDateEpoch(std::string_view text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::int64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || value > kLastSecond) return std::nullopt;
  return value;
}

std::int64_t LandXmlTimeStamp() {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    if (const std::optional<std::int64_t> t = ParseSourceDateEpoch(epoch)) return *t;
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(now).count();
}

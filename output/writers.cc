// The two output formats: the axes file and the Geopak exchange file.
#include <cmath>

#include "geometry/elements.h"
#include "output/format.h"
#include "output/output_file.h"

namespace {

const char kRowFormat[] =
    "%10.4lf %10.3lf %8.3lf %8.3lf %1d%15s %16s %15.5lf %15.5lf%15s %16s %15.5lf %15.5lf%15s\n";

std::string StationText(double s) { return "K" + FormatStation(s); }

double Length(const Segment_2& segment) { return std::sqrt(segment.squared_length()); }

double Gon(double azimuth) { return azimuth / pi * 200; }

}  // namespace

bool CAlignment::WriteAxes(const std::filesystem::path& path) const {
  if (elements.empty()) return false;
  COutputFile file;
  if (!file.Open(path)) return false;
  file.WriteFormatted("%d %d\n", {1, static_cast<int>(elements.size())});
  file.Flush();

  const CUnitBase& first = *elements.front();
  const Point_2 start = first.GetType() == UnitType::Curve
                            ? static_cast<const CUnitCurve&>(first).GetEntryPoint()
                            : static_cast<const CUnitLine&>(first).source();
  file.WriteFormatted("%8s %8s %15.5lf %15.5lf\n", {"K0+000", "K0+000", start.x(), start.y()});

  const std::string zeroAngle = FormatDms(0);
  double s = 0;
  for (const auto& element : elements) {
    if (element->GetType() == UnitType::Curve) {
      const CUnitCurve& curve = static_cast<const CUnitCurve&>(*element);
      s += curve.lengthIn;
      const std::string from = StationText(s);
      const double arc = curve.GetArcLength();
      s += arc;
      const std::string to = StationText(s);
      s += curve.lengthOut;
      const Point_2 entry = curve.GetEntryPoint(), exit = curve.GetExitPoint();
      file.WriteFormatted(
          kRowFormat, {(arc + curve.lengthIn) + curve.lengthOut, std::sqrt(curve.squared_radius()),
                       curve.lengthIn, curve.lengthOut, 1, FormatDms(-curve.GetDeflection()), from,
                       entry.x(), entry.y(), FormatDms(curve.GetEntryAzimuth()), to, exit.x(),
                       exit.y(), FormatDms(curve.GetExitAzimuth())});
    } else if (element->GetType() == UnitType::Line) {
      const CUnitLine& line = static_cast<const CUnitLine&>(*element);
      const double length = Length(line);
      const std::string from = StationText(s);
      s += length;
      const std::string to = StationText(s);
      const std::string azimuth = FormatDms(Azimuth(line.target() - line.source()));
      file.WriteFormatted(kRowFormat, {length, 0.0, 0.0, 0.0, 0, zeroAngle, from, line.source().x(),
                                       line.source().y(), azimuth, to, line.target().x(),
                                       line.target().y(), azimuth});
    }
  }
  return file.Close();
}

bool CAlignment::WriteGeopak(const std::filesystem::path& path) const {
  if (elements.empty()) return false;
  COutputFile file;
  if (!file.Open(path)) return false;
  auto point = [&](double station, double azimuth, const Point_2& p) {
    file.WriteFormatted("HP%23.7lf%17.7lf%17.7lf%17.7lf\n", {station, Gon(azimuth), p.x(), p.y()});
  };
  double station = 0;
  double endAzimuth = 0;
  Point_2 end(0, 0);
  for (const auto& element : elements) {
    if (element->GetType() == UnitType::Line) {
      const CUnitLine& line = static_cast<const CUnitLine&>(*element);
      const Vector_2 v = line.target() - line.source();
      const double length = std::sqrt(v.squared_length());
      endAzimuth = Azimuth(v);
      point(station, endAzimuth, line.source());
      file.WriteFormatted("EL%6d%17.7lf\n", {1, length});
      station += length;
      end = line.target();
    } else if (element->GetType() == UnitType::Curve) {
      const CUnitCurve& curve = static_cast<const CUnitCurve&>(*element);
      const double r = -((curve.orientation() == CGAL::COUNTERCLOCKWISE ? 1.0 : -1.0) *
                         std::sqrt(curve.squared_radius()));
      if (curve.lengthIn > 1e-6) {
        point(station, curve.GetEntrySpiralStartAzimuth(), curve.GetEntrySpiralStart());
        file.WriteFormatted("EL%6d%17.7lf%17.7lf%17.7lf\n", {3, curve.lengthIn, 0.0, r});
        station += curve.lengthIn;
      }
      point(station, curve.GetEntryAzimuth(), curve.GetEntryPoint());
      const double arc = curve.GetArcLength();
      file.WriteFormatted("EL%6d%17.7lf%17.7lf\n", {2, arc, r});
      station += arc;
      if (curve.lengthOut > 1e-6) {
        point(station, curve.GetExitAzimuth(), curve.GetExitPoint());
        file.WriteFormatted("EL%6d%17.7lf%17.7lf%17.7lf\n", {3, curve.lengthOut, r, 0.0});
        station += curve.lengthOut;
        end = curve.GetExitSpiralEnd();
        endAzimuth = curve.GetExitSpiralEndAzimuth();
      } else {
        end = curve.GetExitPoint();
        endAzimuth = curve.GetExitAzimuth();
      }
    }
  }
  file.WriteFormatted("LHP%22.7lf%17.7lf%17.7lf%17.7lf\n",
                      {station, Gon(endAzimuth), end.x(), end.y()});
  return file.Close();
}

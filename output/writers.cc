// The two output formats: the axes file and the Geopak exchange file.
#include <cmath>

#include "geometry/elements.h"
#include "output/format.h"
#include "output/output_file.h"

namespace {

// One row of the axes file, the line or curve that runs from station from
// to station to. The conversions are, in order:
// "%10.4lf %10.3lf %8.3lf %8.3lf %1d%15s %16s %15.5lf %15.5lf%15s %16s %15.5lf %15.5lf%15s\n"
// where the angles are degree-minute-second texts and the stations are
// written with a "K" in front.
struct AxesRow {
  double length, radius, lengthIn, lengthOut;
  int isCurve;
  double deflection;
  double from;
  Point_2 start;
  double startAzimuth;
  double to;
  Point_2 end;
  double endAzimuth;
};

void WriteRow(COutputFile& file, const AxesRow& row) {
  file.WriteRecord([&](Record& r) {
    r.Fixed<10, 4>(row.length).Literal(" ").Fixed<10, 3>(row.radius).Literal(" ");
    r.Fixed<8, 3>(row.lengthIn).Literal(" ").Fixed<8, 3>(row.lengthOut).Literal(" ");
    r.Int(row.isCurve, 1).Dms(row.deflection, 15).Literal(" ");
    r.Station("K", row.from, 16).Literal(" ");
    r.Fixed<15, 5>(row.start.x()).Literal(" ").Fixed<15, 5>(row.start.y()).Dms(row.startAzimuth, 15);
    r.Literal(" ").Station("K", row.to, 16).Literal(" ");
    r.Fixed<15, 5>(row.end.x()).Literal(" ").Fixed<15, 5>(row.end.y()).Dms(row.endAzimuth, 15);
    r.End();
  });
}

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

  double s = 0;
  for (const auto& element : elements) {
    if (element->GetType() == UnitType::Curve) {
      const CUnitCurve& curve = static_cast<const CUnitCurve&>(*element);
      const double from = s += curve.lengthIn;
      const double arc = curve.GetArcLength();
      const double to = s += arc;
      s += curve.lengthOut;
      WriteRow(file, {(arc + curve.lengthIn) + curve.lengthOut, std::sqrt(curve.squared_radius()),
                      curve.lengthIn, curve.lengthOut, 1, -curve.GetDeflection(), from,
                      curve.GetEntryPoint(), curve.GetEntryAzimuth(), to, curve.GetExitPoint(),
                      curve.GetExitAzimuth()});
    } else if (element->GetType() == UnitType::Line) {
      const CUnitLine& line = static_cast<const CUnitLine&>(*element);
      const double length = Length(line);
      const double from = s;
      s += length;
      const double azimuth = Azimuth(line.target() - line.source());
      WriteRow(file, {length, 0.0, 0.0, 0.0, 0, 0.0, from, line.source(), azimuth, s, line.target(), azimuth});
    }
  }
  return file.Close();
}

bool CAlignment::WriteGeopak(const std::filesystem::path& path) const {
  if (elements.empty()) return false;
  COutputFile file;
  if (!file.Open(path)) return false;
  // "HP%23.7lf%17.7lf%17.7lf%17.7lf\n"
  auto point = [&](double station, double azimuth, const Point_2& p) {
    file.WriteRecord([&](Record& r) {
      r.Literal("HP").Fixed<23, 7>(station).Fixed<17, 7>(Gon(azimuth));
      r.Fixed<17, 7>(p.x()).Fixed<17, 7>(p.y()).End();
    });
  };
  // "EL%6d%17.7lf\n", "EL%6d%17.7lf%17.7lf\n" and
  // "EL%6d%17.7lf%17.7lf%17.7lf\n": a piece of the given kind and its
  // one to three measures.
  auto piece = [&](int kind, std::initializer_list<double> measures) {
    file.WriteRecord([&](Record& r) {
      r.Literal("EL").Int(kind, 6);
      for (double measure : measures) r.Fixed<17, 7>(measure);
      r.End();
    });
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
      piece(1, {length});
      station += length;
      end = line.target();
    } else if (element->GetType() == UnitType::Curve) {
      const CUnitCurve& curve = static_cast<const CUnitCurve&>(*element);
      const double r = -((curve.orientation() == CGAL::COUNTERCLOCKWISE ? 1.0 : -1.0) *
                         std::sqrt(curve.squared_radius()));
      if (curve.lengthIn > 1e-6) {
        point(station, curve.GetEntrySpiralStartAzimuth(), curve.GetEntrySpiralStart());
        piece(3, {curve.lengthIn, 0.0, r});
        station += curve.lengthIn;
      }
      point(station, curve.GetEntryAzimuth(), curve.GetEntryPoint());
      const double arc = curve.GetArcLength();
      piece(2, {arc, r});
      station += arc;
      if (curve.lengthOut > 1e-6) {
        point(station, curve.GetExitAzimuth(), curve.GetExitPoint());
        piece(3, {curve.lengthOut, r, 0.0});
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

#include "output/writers.h"

#include <cmath>
#include <new>

#include "geometry/elements.h"
#include "output/format.h"
#include "output/output_file.h"

namespace {

double Length(const Segment_2& segment) { return std::sqrt(segment.squared_length()); }

double Gon(double azimuth) { return azimuth / pi * 200; }

// A station as the axes file writes it: K12+345.678.
std::string AxesStation(double distance) { return "K" + FormatStation(distance); }

const char kAxesRow[] =
    "%10.4lf %10.3lf %8.3lf %8.3lf %1d%15s %16s %15.5lf %15.5lf%15s %16s %15.5lf %15.5lf%15s\n";
const char kPoint[] = "HP%23.7lf%17.7lf%17.7lf%17.7lf\n";

bool WriteAxesFile(const ElementList& elements, const std::filesystem::path& path) {
  COutputFile file;
  if (!file.Open(path)) return false;
  file.WriteFormatted("%d %d\n", {1, static_cast<long long>(elements.size())});

  const CUnitBase& first = *elements.front();
  const Point_2 start = first.GetType() == UnitType::Curve
                            ? static_cast<const CUnitCurve&>(first).GetEntryPoint()
                            : static_cast<const CUnitLine&>(first).source();
  file.WriteFormatted("%8s %8s %15.5lf %15.5lf\n", {"K0+000", "K0+000", start.x(), start.y()});

  // A curve's row runs from the end of its entry spiral to the start of its
  // exit spiral; the stations count the spirals too.
  double s = 0;
  for (const auto& element : elements) {
    if (element->GetType() == UnitType::Curve) {
      const CUnitCurve& curve = static_cast<const CUnitCurve&>(*element);
      s += curve.lengthIn;
      const std::string from = AxesStation(s);
      const double arc = curve.GetArcLength();
      s += arc;
      const std::string to = AxesStation(s);
      s += curve.lengthOut;
      const Point_2 entry = curve.GetEntryPoint(), exit = curve.GetExitPoint();
      file.WriteFormatted(kAxesRow, {(arc + curve.lengthIn) + curve.lengthOut, std::sqrt(curve.squared_radius()),
                                     curve.lengthIn, curve.lengthOut, 1, FormatDms(-curve.GetDeflection()), from,
                                     entry.x(), entry.y(), FormatDms(curve.GetEntryAzimuth()), to, exit.x(),
                                     exit.y(), FormatDms(curve.GetExitAzimuth())});
    } else if (element->GetType() == UnitType::Line) {
      const CUnitLine& line = static_cast<const CUnitLine&>(*element);
      const double length = Length(line);
      const std::string from = AxesStation(s);
      s += length;
      const std::string to = AxesStation(s);
      const std::string azimuth = FormatDms(Azimuth(line.target() - line.source()));
      file.WriteFormatted(kAxesRow, {length, 0.0, 0.0, 0.0, 0, FormatDms(0), from, line.source().x(),
                                     line.source().y(), azimuth, to, line.target().x(), line.target().y(),
                                     azimuth});
    }
  }
  return file.Close();
}

bool WriteGeopakFile(const ElementList& elements, const std::filesystem::path& path) {
  COutputFile file;
  if (!file.Open(path)) return false;
  auto point = [&](double station, double azimuth, const Point_2& p) {
    file.WriteFormatted(kPoint, {station, Gon(azimuth), p.x(), p.y()});
  };
  // Each piece is a point record where it begins and an element record;
  // the closing point is where the last one ends.
  double station = 0;
  double endAzimuth = 0;
  Point_2 end(0, 0);
  for (const auto& element : elements) {
    if (element->GetType() == UnitType::Line) {
      const CUnitLine& line = static_cast<const CUnitLine&>(*element);
      const double length = Length(line);
      endAzimuth = Azimuth(line.target() - line.source());
      point(station, endAzimuth, line.source());
      file.WriteFormatted("EL%6d%17.7lf\n", {1, length});
      station += length;
      end = line.target();
    } else if (element->GetType() == UnitType::Curve) {
      const CUnitCurve& curve = static_cast<const CUnitCurve&>(*element);
      const double radius =
          -((curve.orientation() == CGAL::COUNTERCLOCKWISE ? 1.0 : -1.0) * std::sqrt(curve.squared_radius()));
      if (SpiralIsWritten(curve.lengthIn)) {
        point(station, curve.GetEntrySpiralStartAzimuth(), curve.GetEntrySpiralStart());
        file.WriteFormatted("EL%6d%17.7lf%17.7lf%17.7lf\n", {3, curve.lengthIn, 0.0, radius});
        station += curve.lengthIn;
      }
      point(station, curve.GetEntryAzimuth(), curve.GetEntryPoint());
      const double arc = curve.GetArcLength();
      file.WriteFormatted("EL%6d%17.7lf%17.7lf\n", {2, arc, radius});
      station += arc;
      if (SpiralIsWritten(curve.lengthOut)) {
        point(station, curve.GetExitAzimuth(), curve.GetExitPoint());
        file.WriteFormatted("EL%6d%17.7lf%17.7lf%17.7lf\n", {3, curve.lengthOut, radius, 0.0});
        station += curve.lengthOut;
        end = curve.GetExitSpiralEnd();
        endAzimuth = curve.GetExitSpiralEndAzimuth();
      } else {
        end = curve.GetExitPoint();
        endAzimuth = curve.GetExitAzimuth();
      }
    }
  }
  file.WriteFormatted("LHP%22.7lf%17.7lf%17.7lf%17.7lf\n", {station, Gon(endAzimuth), end.x(), end.y()});
  return file.Close();
}

}  // namespace

// Running out of memory fails this output only: the file at the path stays
// as it was, and the caller goes on with the next one.
bool WriteAxes(const ElementList& elements, const std::filesystem::path& path) {
  if (elements.empty()) return false;
  try {
    return WriteAxesFile(elements, path);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool WriteGeopak(const ElementList& elements, const std::filesystem::path& path) {
  if (elements.empty()) return false;
  try {
    return WriteGeopakFile(elements, path);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool WriteText(const std::filesystem::path& path, std::string_view text) {
  try {
    COutputFile file;
    if (!file.Open(path)) return false;
    file.Write(text);
    return file.Close();
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  try {
    COutputFile file;
    if (!file.Open(path)) return false;
    file.WriteBytes(bytes);
    return file.Close();
  } catch (const std::bad_alloc&) {
    return false;
  }
}

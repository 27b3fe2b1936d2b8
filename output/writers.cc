// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/writers.h"

#include <cmath>
#include <new>

#include "geometry/elements.h"
#include "output/format.h"
#include "output/output_file.h"

namespace {

double Length(const Segment_2& segment) { return std::sqrt(segment.squared_length()); }

double Gon(double azimuth) { return azimuth / pi * 200; }

// What both writers take from a curve, worked out once per curve.
struct CurveMeasures {
  double radius, arc;
  Point_2 entry, exit;
  double entryAzimuth, exitAzimuth;
};

CurveMeasures Measure(const CUnitCurve& curve) {
  return {curve.Radius(), curve.GetArcLength(), curve.GetEntryPoint(),
          curve.GetExitPoint(),              curve.GetEntryAzimuth(), curve.GetExitAzimuth()};
}

// The texts of one row of the axes file, their strings kept from row to
// row. The stations are those of the line's start station on, with its
// prefix.
struct AxesTexts {
  explicit AxesTexts(const CStationing& numbering) : origin(numbering.At(0)) {}

  const CStationing::Value origin;
  std::string from, to, turn, entry, exit;

  void Stations(double start, double end) {
    SetStation(from, start);
    SetStation(to, end);
  }
  void SetStation(std::string& text, double distance) const {
    text.assign(origin.prefix);
    AppendStation(text, origin.value + distance);
  }
  static void Dms(std::string& text, double angle) {
    text.clear();
    AppendDms(text, angle);
  }
};

bool WriteAxesFile(const ElementList& elements, const std::filesystem::path& path,
                   const CStationing& numbering) {
  static const CFormat kRow(
      "%10.4lf %10.3lf %8.3lf %8.3lf %1d%15s %16s %15.5lf %15.5lf%15s %16s %15.5lf %15.5lf%15s\n");
  static const std::string kStraight = FormatDms(0);
  COutputFile file;
  if (!file.Open(path)) return false;
  file.WriteFormatted("%d %d\n", {1, static_cast<long long>(elements.size())});

  const CUnitBase& first = *elements.front();
  const Point_2 start = first.GetType() == UnitType::Curve
                            ? static_cast<const CUnitCurve&>(first).GetEntryPoint()
                            : static_cast<const CUnitLine&>(first).source();
  AxesTexts texts(numbering);
  texts.Stations(0, 0);
  file.WriteFormatted("%8s %8s %15.5lf %15.5lf\n", {texts.from, texts.to, start.x(), start.y()});

  // A curve's row runs from the end of its entry spiral to the start of its
  // exit spiral; the stations count the spirals too.
  double s = 0;
  for (const auto& element : elements) {
    if (element->GetType() == UnitType::Curve) {
      const CUnitCurve& curve = static_cast<const CUnitCurve&>(*element);
      const CurveMeasures m = Measure(curve);
      s += curve.lengthIn;
      texts.Stations(s, s + m.arc);
      s += m.arc;
      s += curve.lengthOut;
      AxesTexts::Dms(texts.turn, -curve.GetDeflection());
      AxesTexts::Dms(texts.entry, m.entryAzimuth);
      AxesTexts::Dms(texts.exit, m.exitAzimuth);
      file.WriteFormatted(kRow, {(m.arc + curve.lengthIn) + curve.lengthOut, m.radius, curve.lengthIn,
                                 curve.lengthOut, 1, texts.turn, texts.from, m.entry.x(), m.entry.y(), texts.entry,
                                 texts.to, m.exit.x(), m.exit.y(), texts.exit});
    } else if (element->GetType() == UnitType::Line) {
      const CUnitLine& line = static_cast<const CUnitLine&>(*element);
      const double length = Length(line);
      texts.Stations(s, s + length);
      s += length;
      AxesTexts::Dms(texts.entry, Azimuth(line.target() - line.source()));
      file.WriteFormatted(kRow, {length, 0.0, 0.0, 0.0, 0, kStraight, texts.from, line.source().x(),
                                 line.source().y(), texts.entry, texts.to, line.target().x(), line.target().y(),
                                 texts.entry});
    }
  }
  return file.Close();
}

bool WriteGeopakFile(const ElementList& elements, const std::filesystem::path& path,
                     const CStationing& numbering) {
  static const CFormat kPoint("HP%23.7lf%17.7lf%17.7lf%17.7lf\n");
  static const CFormat kLine("EL%6d%17.7lf\n"), kArc("EL%6d%17.7lf%17.7lf\n"),
      kSpiral("EL%6d%17.7lf%17.7lf%17.7lf\n");
  COutputFile file;
  if (!file.Open(path)) return false;
  // The stations are the start station's value and the distance from it.
  const double origin = numbering.At(0).value;
  auto point = [&](double station, double azimuth, const Point_2& p) {
    file.WriteFormatted(kPoint, {origin + station, Gon(azimuth), p.x(), p.y()});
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
      file.WriteFormatted(kLine, {1, length});
      station += length;
      end = line.target();
    } else if (element->GetType() == UnitType::Curve) {
      const CUnitCurve& curve = static_cast<const CUnitCurve&>(*element);
      const CurveMeasures m = Measure(curve);
      const double radius = -(curve.Sense() * m.radius);
      if (SpiralIsWritten(curve.lengthIn)) {
        point(station, curve.GetEntrySpiralStartAzimuth(), curve.GetEntrySpiralStart());
        file.WriteFormatted(kSpiral, {3, curve.lengthIn, 0.0, radius});
        station += curve.lengthIn;
      }
      point(station, m.entryAzimuth, m.entry);
      file.WriteFormatted(kArc, {2, m.arc, radius});
      station += m.arc;
      if (SpiralIsWritten(curve.lengthOut)) {
        point(station, m.exitAzimuth, m.exit);
        file.WriteFormatted(kSpiral, {3, curve.lengthOut, radius, 0.0});
        station += curve.lengthOut;
        end = curve.GetExitSpiralEnd();
        endAzimuth = curve.GetExitSpiralEndAzimuth();
      } else {
        end = m.exit;
        endAzimuth = m.exitAzimuth;
      }
    }
  }
  file.WriteFormatted("LHP%22.7lf%17.7lf%17.7lf%17.7lf\n",
                      {origin + station, Gon(endAzimuth), end.x(), end.y()});
  return file.Close();
}

}  // namespace

// Running out of memory fails this output only: the file at the path stays
// as it was, and the caller goes on with the next one.
bool WriteAxes(const ElementList& elements, const std::filesystem::path& path,
               const CStationing& numbering) {
  if (elements.empty()) return false;
  try {
    return WriteAxesFile(elements, path, numbering);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool WriteGeopak(const ElementList& elements, const std::filesystem::path& path,
               const CStationing& numbering) {
  if (elements.empty()) return false;
  try {
    return WriteGeopakFile(elements, path, numbering);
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

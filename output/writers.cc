// The two output formats: the axes file and the Geopak exchange file.
#include <cmath>
#include <vector>

#include "geometry/elements.h"
#include "output/format.h"
#include "output/output_file.h"
#include "output/record.h"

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

void WriteRow(Record& r, const AxesRow& row) {
  r.Fixed<10, 4>(row.length).Literal(" ").Fixed<10, 3>(row.radius).Literal(" ");
  r.Fixed<8, 3>(row.lengthIn).Literal(" ").Fixed<8, 3>(row.lengthOut).Literal(" ");
  r.Int(row.isCurve, 1).Dms(row.deflection, 15).Literal(" ");
  r.Station("K", row.from, 16).Literal(" ");
  r.Fixed<15, 5>(row.start.x()).Literal(" ").Fixed<15, 5>(row.start.y()).Dms(row.startAzimuth, 15);
  r.Literal(" ").Station("K", row.to, 16).Literal(" ");
  r.Fixed<15, 5>(row.end.x()).Literal(" ").Fixed<15, 5>(row.end.y()).Dms(row.endAzimuth, 15);
  r.End();
}

double Length(const Segment_2& segment) { return std::sqrt(segment.squared_length()); }

double Gon(double azimuth) { return azimuth / pi * 200; }

// The elements are written in blocks of this many, which may be formatted
// at the same time; each block starts at the station where the one before
// it ends.
constexpr size_t kBlockElements = 512;

size_t BlockCount(size_t elements) { return (elements + kBlockElements - 1) / kBlockElements; }

using ElementList = decltype(CAlignment::elements);

// Where a block begins in the list, and the station there.
struct BlockStart {
  ElementList::const_iterator element;
  double station;
};

// The start of each block and, last, the end of the list with the final
// station, from one pass over the elements that advances the station
// exactly as the writer does.
template <typename Advance>
std::vector<BlockStart> BlockStarts(const ElementList& elements, Advance advance) {
  std::vector<BlockStart> starts;
  starts.reserve(BlockCount(elements.size()) + 1);
  double station = 0;
  size_t i = 0;
  for (auto element = elements.begin(); element != elements.end(); ++element, ++i) {
    if (i % kBlockElements == 0) starts.push_back({element, station});
    advance(**element, station);
  }
  starts.push_back({elements.end(), station});
  return starts;
}

// Where an axes row begins and ends: a curve's row counts from the end of
// its entry spiral to the start of its exit spiral. Advances s over the
// whole element.
struct RowStations {
  double from, to;
};

RowStations AdvanceRow(const CUnitBase& element, double& s) {
  RowStations stations{s, s};
  if (element.GetType() == UnitType::Curve) {
    const CUnitCurve& curve = static_cast<const CUnitCurve&>(element);
    stations.from = s += curve.lengthIn;
    stations.to = s += curve.GetArcLength();
    s += curve.lengthOut;
  } else if (element.GetType() == UnitType::Line) {
    s += Length(static_cast<const CUnitLine&>(element));
    stations.to = s;
  }
  return stations;
}

void WriteAxesRow(Record& r, const CUnitBase& element, double& s) {
  const RowStations stations = AdvanceRow(element, s);
  if (element.GetType() == UnitType::Curve) {
    const CUnitCurve& curve = static_cast<const CUnitCurve&>(element);
    const double arc = curve.GetArcLength();
    WriteRow(r, {(arc + curve.lengthIn) + curve.lengthOut, std::sqrt(curve.squared_radius()), curve.lengthIn,
                 curve.lengthOut, 1, -curve.GetDeflection(), stations.from, curve.GetEntryPoint(),
                 curve.GetEntryAzimuth(), stations.to, curve.GetExitPoint(), curve.GetExitAzimuth()});
  } else if (element.GetType() == UnitType::Line) {
    const CUnitLine& line = static_cast<const CUnitLine&>(element);
    const double azimuth = Azimuth(line.target() - line.source());
    WriteRow(r, {Length(line), 0.0, 0.0, 0.0, 0, 0.0, stations.from, line.source(), azimuth, stations.to,
                 line.target(), azimuth});
  }
}

// Where the Geopak pieces of an element begin: a line's is body; a curve
// has its arc in body and its spirals in entry and exit, a spiral too
// short to be written adding nothing. Advances station over the element.
struct PieceStations {
  double entry, body, exit;
};

constexpr double kShortestSpiral = 1e-6;

PieceStations AdvancePieces(const CUnitBase& element, double& station) {
  PieceStations stations{station, station, station};
  if (element.GetType() == UnitType::Line) {
    station += Length(static_cast<const CUnitLine&>(element));
  } else if (element.GetType() == UnitType::Curve) {
    const CUnitCurve& curve = static_cast<const CUnitCurve&>(element);
    if (curve.lengthIn > kShortestSpiral) station += curve.lengthIn;
    stations.body = station;
    station += curve.GetArcLength();
    stations.exit = station;
    if (curve.lengthOut > kShortestSpiral) station += curve.lengthOut;
  }
  return stations;
}

// "HP%23.7lf%17.7lf%17.7lf%17.7lf\n"
void WritePoint(Record& r, double station, double azimuth, const Point_2& p) {
  r.Literal("HP").Fixed<23, 7>(station).Fixed<17, 7>(Gon(azimuth));
  r.Fixed<17, 7>(p.x()).Fixed<17, 7>(p.y()).End();
}

// "EL%6d%17.7lf\n", "EL%6d%17.7lf%17.7lf\n" and
// "EL%6d%17.7lf%17.7lf%17.7lf\n": a piece of the given kind and its one to
// three measures.
void WritePiece(Record& r, int kind, std::initializer_list<double> measures) {
  r.Literal("EL").Int(kind, 6);
  for (double measure : measures) r.Fixed<17, 7>(measure);
  r.End();
}

void WritePieces(Record& r, const CUnitBase& element, double& station) {
  const PieceStations stations = AdvancePieces(element, station);
  if (element.GetType() == UnitType::Line) {
    const CUnitLine& line = static_cast<const CUnitLine&>(element);
    WritePoint(r, stations.body, Azimuth(line.target() - line.source()), line.source());
    WritePiece(r, 1, {Length(line)});
  } else if (element.GetType() == UnitType::Curve) {
    const CUnitCurve& curve = static_cast<const CUnitCurve&>(element);
    const double radius =
        -((curve.orientation() == CGAL::COUNTERCLOCKWISE ? 1.0 : -1.0) * std::sqrt(curve.squared_radius()));
    if (curve.lengthIn > kShortestSpiral) {
      WritePoint(r, stations.entry, curve.GetEntrySpiralStartAzimuth(), curve.GetEntrySpiralStart());
      WritePiece(r, 3, {curve.lengthIn, 0.0, radius});
    }
    WritePoint(r, stations.body, curve.GetEntryAzimuth(), curve.GetEntryPoint());
    WritePiece(r, 2, {curve.GetArcLength(), radius});
    if (curve.lengthOut > kShortestSpiral) {
      WritePoint(r, stations.exit, curve.GetExitAzimuth(), curve.GetExitPoint());
      WritePiece(r, 3, {curve.lengthOut, radius, 0.0});
    }
  }
}

// Writes the records of every element block by block; write(r, element,
// station) writes an element's records and advances the station. Returns
// the station where the last element ends.
template <typename Advance, typename Write>
double WriteElements(COutputFile& file, const ElementList& elements, Advance advance, Write write) {
  const std::vector<BlockStart> starts = BlockStarts(elements, advance);
  file.WriteBlocks(starts.size() - 1, [&](size_t block, std::string& text) {
    Record r(text);
    double station = starts[block].station;
    for (auto element = starts[block].element; element != starts[block + 1].element; ++element)
      write(r, **element, station);
  });
  return starts.back().station;
}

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
  WriteElements(file, elements, [](const CUnitBase& e, double& s) { AdvanceRow(e, s); }, WriteAxesRow);
  return file.Close();
}

bool CAlignment::WriteGeopak(const std::filesystem::path& path) const {
  if (elements.empty()) return false;
  COutputFile file;
  if (!file.Open(path)) return false;
  const double station =
      WriteElements(file, elements, [](const CUnitBase& e, double& s) { AdvancePieces(e, s); }, WritePieces);
  // The closing point: where the last line or curve ends.
  double endAzimuth = 0;
  Point_2 end(0, 0);
  for (auto element = elements.rbegin(); element != elements.rend(); ++element) {
    if ((*element)->GetType() == UnitType::Line) {
      const CUnitLine& line = static_cast<const CUnitLine&>(**element);
      endAzimuth = Azimuth(line.target() - line.source());
      end = line.target();
      break;
    }
    if ((*element)->GetType() == UnitType::Curve) {
      const CUnitCurve& curve = static_cast<const CUnitCurve&>(**element);
      const bool spiral = curve.lengthOut > kShortestSpiral;
      end = spiral ? curve.GetExitSpiralEnd() : curve.GetExitPoint();
      endAzimuth = spiral ? curve.GetExitSpiralEndAzimuth() : curve.GetExitAzimuth();
      break;
    }
  }
  file.WriteFormatted("LHP%22.7lf%17.7lf%17.7lf%17.7lf\n",
                      {station, Gon(endAzimuth), end.x(), end.y()});
  return file.Close();
}

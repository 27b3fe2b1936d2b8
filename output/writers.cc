// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/writers.h"

#include <cmath>
#include <new>
#include <optional>

#include "geometry/walk.h"
#include "output/format.h"
#include "output/output_file.h"

namespace {

// Radians to gon, 400 to the full turn: pi / 2 gives 100.
double Gon(double azimuth) { return azimuth / pi * 200; }

// The texts of one row of the axes file, their strings kept from row to
// row. The stations are those of the line's start station on, with its
// prefix.
struct AxesTexts {
  // The numbering is asked once, at distance 0. Later stations add their distance to that value,
  // which keeps them continuous whatever equations the numbering holds.
  explicit AxesTexts(const CStationing& numbering) : origin(numbering.At(0)) {}

  const CStationing::Value origin;
  std::string from, to, turn, entry, exit;

  void Stations(double start, double end) {
    SetStation(from, start);
    SetStation(to, end);
  }
  // Assigning the prefix first clears the previous row's text; with prefix DK and value 12345.6,
  // distance 100 gives DK12+445.6.
  void SetStation(std::string& text, double distance) const {
    text.assign(origin.prefix);
    AppendStation(text, origin.value + distance);
  }
  static void Dms(std::string& text, double angle) {
    text.clear();
    AppendDms(text, angle);
  }
};

std::optional<Error> WriteAxesFile(const ElementList& elements, const std::filesystem::path& path,
                                   const CStationing& numbering) {
  // Fourteen conversions: the value lists of the arc and the straight rows below must both match
  // them in order and kind. Being static, the format is built on the first call and kept.
  static const CFormat kRow(
      "%10.4lf %10.3lf %8.3lf %8.3lf %1d%15s %16s %15.5lf %15.5lf%15s %16s %15.5lf %15.5lf%15s\n");
  static const std::string kStraight = FormatDms(0);
  COutputFile file;
  if (std::optional<Error> error = file.Open(path)) return error;
  // The second number counts elements, not pieces: a curve with two spirals counts once, as it
  // also gets one row.
  file.WriteFormatted("%d %d\n", {1, static_cast<long long>(elements.size())});

  // front() needs a chain that is not empty, which WriteAxes checks before it calls.
  const CUnitBase& first = *elements.front();
  // A chain that opens with a curve gives the start of its arc here, the same point that its row
  // carries.
  const Point_2 start = first.GetType() == UnitType::Curve
                            ? static_cast<const CUnitCurve&>(first).GetEntryPoint()
                            : static_cast<const CUnitLine&>(first).source();
  AxesTexts texts(numbering);
  texts.Stations(0, 0);
  file.WriteFormatted("%8s %8s %15.5lf %15.5lf\n", {texts.from, texts.to, start.x(), start.y()});

  // A curve's row is its arc, from the end of its entry spiral to the
  // start of its exit spiral; the stations count the spirals too.
  WalkPieces(elements, SpiralStations::Every, 0, [&](const Piece& piece) {
    // Spiral pieces get no row of their own, but the walk still moves the stations past them.
    if (piece.part == Part::Arc) {
      const CUnitCurve& curve = piece.Curve();
      const Point_2 entry = curve.GetEntryPoint(), exit = curve.GetExitPoint();
      texts.Stations(piece.start, piece.end);
      // The sign is turned round so that a right-hand turn is written as positive.
      AxesTexts::Dms(texts.turn, -curve.GetDeflection());
      AxesTexts::Dms(texts.entry, curve.GetEntryAzimuth());
      AxesTexts::Dms(texts.exit, curve.GetExitAzimuth());
      // The length field takes in both spirals while the two stations bound the arc alone: an arc
      // of 120 with spirals of 40 and 30 gives 190 between stations 120 apart.
      file.WriteFormatted(kRow, {(piece.length + curve.lengthIn) + curve.lengthOut, curve.Radius(), curve.lengthIn,
                                 curve.lengthOut, 1, texts.turn, texts.from, entry.x(), entry.y(), texts.entry,
                                 texts.to, exit.x(), exit.y(), texts.exit});
    } else if (piece.part == Part::Straight) {
      const CUnitLine& line = piece.Line();
      texts.Stations(piece.start, piece.end);
      AxesTexts::Dms(texts.entry, Azimuth(line.target() - line.source()));
      // A straight keeps one azimuth, so texts.entry serves both ends; radius, spiral lengths and
      // the curve flag are zero.
      file.WriteFormatted(kRow, {piece.length, 0.0, 0.0, 0.0, 0, kStraight, texts.from, line.source().x(),
                                 line.source().y(), texts.entry, texts.to, line.target().x(), line.target().y(),
                                 texts.entry});
    }
  });
  // The rows are written without a check of their own, so the caller learns the outcome from this
  // result.
  return file.Close();
}

// The radius as the Geopak file signs it: positive turning right.
double SignedRadius(const CUnitCurve& curve) { return -(curve.Sense() * curve.Radius()); }

// Where a piece ends and the azimuth of travel there.
void EndOf(const Piece& piece, Point_2& end, double& azimuth) {
  switch (piece.part) {
    case Part::Straight:
      end = piece.Line().target();
      azimuth = Azimuth(piece.Line().target() - piece.Line().source());
      break;
    case Part::EntrySpiral:
    case Part::Arc:
      end = piece.Curve().GetExitPoint();
      azimuth = piece.Curve().GetExitAzimuth();
      break;
    case Part::ExitSpiral:
      end = piece.Curve().GetExitSpiralEnd();
      azimuth = piece.Curve().GetExitSpiralEndAzimuth();
      break;
  }
}

std::optional<Error> WriteGeopakFile(const ElementList& elements, const std::filesystem::path& path,
                                     const CStationing& numbering) {
  static const CFormat kPoint("HP%23.7lf%17.7lf%17.7lf%17.7lf\n");
  static const CFormat kLine("EL%6d%17.7lf\n"), kArc("EL%6d%17.7lf%17.7lf\n"),
      kSpiral("EL%6d%17.7lf%17.7lf%17.7lf\n");
  COutputFile file;
  if (std::optional<Error> error = file.Open(path)) return error;
  // The stations are the start station's value and the distance from it.
  const double origin = numbering.At(0).value;
  // Takes a distance along the chain and an azimuth in radians; the origin and the change to gon
  // are applied here, so callers must not apply them beforehand.
  auto point = [&](double station, double azimuth, const Point_2& p) {
    file.WriteFormatted(kPoint, {origin + station, Gon(azimuth), p.x(), p.y()});
  };
  // Each piece is a point record where it begins and an element record;
  // the closing point is where the last one ends.
  std::optional<Piece> last;
  // The walk returns the distance at which it ended, which becomes the station of the closing
  // point.
  const double station = WalkPieces(elements, SpiralStations::Written, 0, [&](const Piece& piece) {
    // A copy, because the closing point is worked out after the walk, when the callback's
    // reference is no longer at hand.
    last = piece;
    switch (piece.part) {
      case Part::Straight: {
        const CUnitLine& line = piece.Line();
        point(piece.start, Azimuth(line.target() - line.source()), line.source());
        // The first number tells the kind of element: 1 for a straight, 2 for an arc, 3 for a
        // spiral.
        file.WriteFormatted(kLine, {1, piece.length});
        break;
      }
      case Part::EntrySpiral: {
        const CUnitCurve& curve = piece.Curve();
        point(piece.start, curve.GetEntrySpiralStartAzimuth(), curve.GetEntrySpiralStart());
        // The two radii belong to the spiral's start and end, with 0 standing for the straight
        // side. An entry spiral runs from 0 to the radius, and the exit spiral below has them the
        // other way round.
        file.WriteFormatted(kSpiral, {3, piece.length, 0.0, SignedRadius(curve)});
        break;
      }
      case Part::Arc: {
        const CUnitCurve& curve = piece.Curve();
        point(piece.start, curve.GetEntryAzimuth(), curve.GetEntryPoint());
        file.WriteFormatted(kArc, {2, piece.length, SignedRadius(curve)});
        break;
      }
      case Part::ExitSpiral: {
        const CUnitCurve& curve = piece.Curve();
        point(piece.start, curve.GetExitAzimuth(), curve.GetExitPoint());
        file.WriteFormatted(kSpiral, {3, piece.length, SignedRadius(curve), 0.0});
        break;
      }
    }
  });
  // These zeros are written if the walk visits no piece.
  double endAzimuth = 0;
  Point_2 end(0, 0);
  if (last) EndOf(*last, end, endAzimuth);
  // The tag is one letter longer than HP and the first field one narrower, 3 + 22 against 2 + 23,
  // so the columns stay in line.
  file.WriteFormatted("LHP%22.7lf%17.7lf%17.7lf%17.7lf\n",
                      {origin + station, Gon(endAzimuth), end.x(), end.y()});
  return file.Close();
}

const Error kNoElements{Message::NoElements, 0, 0, {}, {}};
const Error kOutOfMemory{Message::OutOfMemory, 0, 0, {}, {}};

// Running out of memory fails this output only: the file at the path stays
// as it was, and the caller goes on with the next one.
template <typename Write>
std::optional<Error> Guarded(Write write) {
  // The file object lives inside the callable, so unwinding destroys it before the handler runs.
  // Exceptions other than bad_alloc pass on to the caller.
  try {
    return write();
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

}  // namespace

std::optional<Error> WriteAxes(const ElementList& elements, const std::filesystem::path& path,
                               const CStationing& numbering) {
  // Checked before a file is opened, so an empty chain leaves whatever is at the path alone.
  if (elements.empty()) return kNoElements;
  return Guarded([&] { return WriteAxesFile(elements, path, numbering); });
}

std::optional<Error> WriteGeopak(const ElementList& elements, const std::filesystem::path& path,
                                 const CStationing& numbering) {
  if (elements.empty()) return kNoElements;
  return Guarded([&] { return WriteGeopakFile(elements, path, numbering); });
}

std::optional<Error> WriteText(const std::filesystem::path& path, std::string_view text) {
  return Guarded([&] {
    COutputFile file;
    if (std::optional<Error> error = file.Open(path)) return error;
    file.Write(text);
    return file.Close();
  });
}

std::optional<Error> WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  return Guarded([&] {
    COutputFile file;
    if (std::optional<Error> error = file.Open(path)) return error;
    file.WriteBytes(bytes);
    return file.Close();
  });
}

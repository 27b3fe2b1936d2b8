// SPDX-License-Identifier: GPL-3.0-or-later
// Stations as engineers number them: the start station with its prefix
// (DK123+456.780), the station equations (断链) that renumber the line on
// the way, the parse of a station text, and the numbering of a line, which
// turns a distance from the start into a station and a station back into a
// distance.
#ifndef VELMARO_MODEL_STATIONING_H
#define VELMARO_MODEL_STATIONING_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

// A station as written: the letters before the kilometres in upper case
// (empty when the text has none) and the value in metres.
struct Station {
  std::string prefix;
  double value = 0;
};

// The prefix of a line whose start station names none.
inline constexpr std::string_view kDefaultPrefix = "K";

// DL BACK = AHEAD: the station BACK, reached in the numbering in force, is
// called AHEAD from there on.
struct StationEquation {
  Station back, ahead;
  std::int64_t line = 0;  // the line of the input that holds it
};

// The numbering of the line as the input gives it.
struct StationingRecords {
  std::optional<Station> start;  // the station written on QD
  std::int64_t startLine = 0;    // its line, 0 when it is not written
  std::vector<StationEquation> equations;  // in order along the line

  // Whether the input numbers the line otherwise than from K0+000 on.
  bool Given() const { return start || !equations.empty(); }
};

// Parses a station text: ASCII letters in any case as the prefix, the kilometres, '+'
// and the metres with three digits before the point (DK123+456.780,
// K0+000, 123+456.78), or plain metres (123456.78); a point has decimals
// after it. False when the text is none of these.
bool ParseStation(std::string_view text, Station& station);

// 长链: BACK beyond AHEAD, the stations between them come twice. 短链: BACK
// before AHEAD, the stations between them are skipped. None: the same
// value, at most the prefix changes.
enum class EquationKind { Long, Short, None };

// The numbering of one line: the station at each distance from the start
// and the distance of each station. The values of a numbering from 0
// without equations are the distances themselves.
class CStationing {
 public:
  // A station of the numbering: its value in metres and the prefix in
  // force there (valid while the numbering is not changed).
  struct Value {
    double value;
    std::string_view prefix;
  };

  // An equation of the line with the prefixes it leaves in force.
  struct Equation {
    Station back, ahead;
    EquationKind kind;
    double length;    // how far the numbering jumps, never below 0
    double distance;  // where it lies, from the start of the line
    std::int64_t line;
  };

  // The numbering from start (K0+000 when there is none), of a line whose
  // end is not known yet.
  explicit CStationing(const std::optional<Station>& start = std::nullopt);

  // The numbering of records on a line of the given length. The error is
  // the first faulty equation's (message 107 with its cause and line).
  static std::optional<Error> Make(const StationingRecords& records, double length,
                                   CStationing& numbering);

  // Appends the next equation along the line. Returns the catalogue number
  // of its fault (StationPrefixMismatch, EquationOutsideLine,
  // EquationOutOfOrder, EquationAmbiguous), 0 when it has none.
  int Add(const StationEquation& equation);
  // The station at distance from the start, in the numbering in force
  // there: at an equation's place the numbering it starts.
  Value At(double distance) const;

  // The distance from the start of a station text in the numbering. A text
  // without prefix is looked for under every prefix. The error is message
  // 107 with its cause (BadStation, StationOffLine, StationAmbiguous) and
  // line 0, for the caller to set.
  std::optional<Error> Distance(std::string_view text, double& distance) const;

  const std::vector<Equation>& Equations() const { return equations; }
  // Whether the records it was made from give a start station or an
  // equation: the tables then show the numbering's own columns.
  bool Given() const { return given; }

 private:
  // A stretch of the line numbered on from first, at distance from the
  // start, up to last.
  struct Segment {
    std::string prefix;
    double first, last, distance;
  };
  // The distances of value on the segments that it lies on (with the given
  // prefix, or any when it is empty), each once.
  std::vector<double> Places(const Station& station) const;
  // Ends the line at length from its start.
  void End(double length);

  std::vector<Segment> segments;
  std::vector<Equation> equations;
  bool given = false;
};

#endif

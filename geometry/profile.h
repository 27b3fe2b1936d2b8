// SPDX-License-Identifier: GPL-3.0-or-later
// The vertical alignment: grade change points with circular vertical
// curves given by their radius, grades in per mille, and the design
// elevation at any distance along the line.
#ifndef VELMARO_GEOMETRY_PROFILE_H
#define VELMARO_GEOMETRY_PROFILE_H

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "model/profile_file.h"
#include "model/stationing.h"

// One grade change point as read, its station already turned into a
// distance from the line's start.
struct GradePoint {
  double distance = 0;   // from the line's start (m)
  double elevation = 0;  // m
  double radius = 0;     // of the vertical curve; 0 for none
  std::int64_t line = 0;  // line of the profile file
};

// What the profile holds at one grade change point, with its curve.
struct GradeChange {
  GradePoint point;
  double gradeIn = 0;   // ‰, the section behind (0 at the start)
  double gradeOut = 0;  // ‰, the section ahead (0 at the end)
  double change = 0;    // Δi = gradeOut − gradeIn, ‰; crest when negative
  double tangent = 0;   // T
  double length = 0;    // L = 2T
  double external = 0;  // E
  double begin = 0;     // distance of the curve's start (BVC); the point's without a curve
  double end = 0;       // distance of the curve's end (EVC)
  double section = 0;   // length of the grade section behind the point (0 at the start)
  bool HasCurve() const { return tangent > 0; }
};

// The height of the line at one distance.
struct ProfileHeight {
  double gradeLine = 0;   // on the grade line through the grade change points
  double correction = 0;  // of the vertical curve, + lifts (sag), − lowers (crest)
  double design = 0;      // gradeLine + correction
};

// A design warning on one grade change point (the profile's warnings stop
// nothing): its message and the point it concerns.
struct ProfileWarning {
  int message = 0;
  size_t index = 0;  // into CProfile::Changes()
};

class CProfile {
 public:
  // Checks the points against a line of the given length and works out
  // the curves. The error names the faulty line of the profile file
  // (number) through its cause, with the file's path.
  static std::optional<Error> Build(const std::vector<GradePoint>& points, double lineLength,
                                    const std::string& path, CProfile& profile);

  const std::vector<GradeChange>& Changes() const { return changes; }
  // The height at distance s, which lies between the first and last
  // points.
  ProfileHeight At(double s) const;
  // The warnings of railway practice; spirals are the [begin, end]
  // distances of the plan's transition spirals, in rising order.
  std::vector<ProfileWarning> Warnings(const std::vector<std::pair<double, double>>& spirals) const;

 private:
  std::vector<GradeChange> changes;
};

// The profile of a profile file's points on a line of the given length:
// each station turned into its distance through the line's numbering, then
// built by CProfile::Build. A station that does not parse, lies off the
// line or comes twice along it is a fault of its line
// (ProfileFaultyLine with ProfileBadStation, StationOffLine or
// StationAmbiguous, and path).
std::optional<Error> BuildProfile(const std::vector<ProfileLine>& lines, const CStationing& numbering,
                                  double lineLength, const std::string& path, CProfile& profile);

#endif

// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/profile.h"

#include <algorithm>
#include <cmath>

namespace {

// The formulas of the vertical alignment, as railway practice writes them:
//   grade          i  = 1000 · ΔH / ΔS                 (‰)
//   change         Δi = i2 − i1      (crest when Δi < 0, sag when Δi > 0)
//   tangent        T  = R · |Δi| / 2000
//   curve length   L  = 2T
//   external       E  = T² / (2R)
//   on the curve   y  = x² / (2R), x from the nearer curve end, taken off
//                  the grade line on a crest and added to it on a sag.
// The parabola stands for the circle of radius R; at railway radii the two
// differ by about 0.01 mm.
double Grade(const GradePoint& from, const GradePoint& to) {
  return 1000 * (to.elevation - from.elevation) / (to.distance - from.distance);
}

double Tangent(double radius, double change) { return radius * std::fabs(change) / 2000; }

double Ordinate(double x, double radius) { return x * x / (2 * radius); }

// A change of grade at or below this needs no curve, and one above it
// wants one (‰).
constexpr double kFlatChange = 1;

Error FaultyLine(int cause, const GradePoint& point, const std::string& path) {
  return Error{Message::ProfileFaultyLine, cause, point.line, path, {}};
}

std::optional<Error> CheckPoints(const std::vector<GradePoint>& points, double lineLength,
                                 const std::string& path) {
  if (points.size() < 2) return Error{Message::ProfileTooFewPoints, 0, 0, path, {}};
  for (size_t i = 0; i < points.size(); ++i) {
    const GradePoint& p = points[i];
    if (!(p.distance >= 0 && p.distance <= lineLength))
      return FaultyLine(Message::ProfileOutsideLine, p, path);
    if (i > 0 && !(p.distance > points[i - 1].distance))
      return FaultyLine(Message::ProfileNotRising, p, path);
    if (p.radius < 0) return FaultyLine(Message::ProfileNegativeRadius, p, path);
    if ((i == 0 || i + 1 == points.size()) && p.radius != 0)
      return FaultyLine(Message::ProfileRadiusAtEnd, p, path);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Error> CProfile::Build(const std::vector<GradePoint>& points, double lineLength,
                                     const std::string& path, CProfile& profile) {
  if (std::optional<Error> error = CheckPoints(points, lineLength, path)) return error;
  std::vector<GradeChange> changes(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    GradeChange& c = changes[i];
    c.point = points[i];
    if (i > 0) {
      c.gradeIn = Grade(points[i - 1], points[i]);
      c.section = points[i].distance - points[i - 1].distance;
    }
    if (i + 1 < points.size()) c.gradeOut = Grade(points[i], points[i + 1]);
    c.change = i > 0 && i + 1 < points.size() ? c.gradeOut - c.gradeIn : 0;
    if (c.point.radius > 0) {
      c.tangent = Tangent(c.point.radius, c.change);
      c.length = 2 * c.tangent;
      c.external = Ordinate(c.tangent, c.point.radius);
    }
    c.begin = c.point.distance - c.tangent;
    c.end = c.point.distance + c.tangent;
  }
  for (size_t i = 1; i < changes.size(); ++i) {
    const GradeChange& behind = changes[i - 1];
    const GradeChange& here = changes[i];
    // Tangents reaching into the section from both of its ends.
    if (behind.tangent + here.tangent > here.section) {
      const bool pastEnd = i == 1 || i + 1 == changes.size();
      return FaultyLine(pastEnd ? Message::ProfileCurvePastEnd : Message::ProfileCurvesOverlap,
                        pastEnd && i + 1 == changes.size() ? behind.point : here.point, path);
    }
  }
  profile.changes = std::move(changes);
  return std::nullopt;
}

ProfileHeight CProfile::At(double s) const {
  // The grade change point at or before s, the first one for s before it.
  const auto after = std::upper_bound(changes.begin(), changes.end(), s,
                                      [](double d, const GradeChange& c) { return d < c.point.distance; });
  const size_t i = after == changes.begin() ? 0 : static_cast<size_t>(after - changes.begin()) - 1;
  const GradeChange& here = changes[i];
  const double grade = i + 1 < changes.size() ? here.gradeOut : here.gradeIn;
  ProfileHeight height;
  height.gradeLine = here.point.elevation + grade * (s - here.point.distance) / 1000;
  // At most one curve reaches s: the one of this point or of the next.
  for (size_t j = i; j <= i + 1 && j < changes.size(); ++j) {
    const GradeChange& c = changes[j];
    if (!c.HasCurve() || s < c.begin || s > c.end) continue;
    const double y = Ordinate(std::min(s - c.begin, c.end - s), c.point.radius);
    height.correction = c.change < 0 ? -y : y;
  }
  height.design = height.gradeLine + height.correction;
  return height;
}

std::vector<ProfileWarning> CProfile::Warnings(const std::vector<std::pair<double, double>>& spirals) const {
  std::vector<ProfileWarning> warnings;
  for (size_t i = 1; i + 1 < changes.size(); ++i) {
    const GradeChange& c = changes[i];
    const bool steep = std::fabs(c.change) > kFlatChange;
    if (steep && !c.HasCurve()) warnings.push_back({Message::ProfileChangeWithoutCurve, i});
    if (!steep && c.point.radius > 0) warnings.push_back({Message::ProfileCurveOnFlatChange, i});
    if (c.HasCurve()) {
      for (const auto& [from, to] : spirals)
        if (from < c.end && to > c.begin) {
          warnings.push_back({Message::ProfileCurveOnSpiral, i});
          break;
        }
    }
  }
  // Two curves that meet end to end leave no stretch of even grade between
  // them.
  for (size_t i = 2; i + 1 < changes.size(); ++i) {
    const GradeChange& behind = changes[i - 1];
    const GradeChange& here = changes[i];
    if (behind.HasCurve() && here.HasCurve() && here.section - behind.tangent - here.tangent < 1e-3)
      warnings.push_back({Message::ProfileNoEvenGrade, i});
  }
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const ProfileWarning& a, const ProfileWarning& b) { return a.index < b.index; });
  return warnings;
}

std::optional<Error> BuildProfile(const std::vector<ProfileLine>& lines, const CStationing& numbering,
                                  double lineLength, const std::string& path, CProfile& profile) {
  std::vector<GradePoint> points;
  points.reserve(lines.size());
  for (const ProfileLine& line : lines) {
    GradePoint point{0, line.elevation, line.radius, line.line};
    if (std::optional<Error> error = numbering.Distance(line.station, point.distance)) {
      const int cause = error->cause == Message::BadStation ? Message::ProfileBadStation : error->cause;
      return FaultyLine(cause, point, path);
    }
    points.push_back(point);
  }
  return CProfile::Build(points, lineLength, path, profile);
}

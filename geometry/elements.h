// SPDX-License-Identifier: GPL-3.0-or-later
// The alignment elements: straight lines and circular curves whose spirals
// are carried by the curve, and the measures the writers take from them.
#ifndef VELMARO_GEOMETRY_ELEMENTS_H
#define VELMARO_GEOMETRY_ELEMENTS_H

#include "model/kernel.h"
#include "model/records.h"

class CUnitLine : public Segment_2, public CUnitBase {
 public:
  explicit CUnitLine(const Segment_2& segment) : Segment_2(segment), CUnitBase(UnitType::Line) {}
};

// The two sides of a curve's circular arc: the entry spiral lies before it
// (from ZH to HY), the exit spiral after it (from YH to HZ).
enum class Side { Entry, Exit };

class CUnitCurve : public Circle_2, public CUnitBase {
 public:
  explicit CUnitCurve(const IntersectionPoint& record);

  // The length of the spiral on a side.
  double SpiralLength(Side side) const { return side == Side::Entry ? lengthIn : lengthOut; }

  // The end of the arc on a side (HY, YH) and its polar angle about the
  // centre (angleIn, angleOut), the outer end of its spiral (ZH, HZ) and the
  // direction of travel there as a polar angle. The named getters below are
  // these at the main points by their names.
  double ArcEndAngle(Side side) const { return side == Side::Entry ? angleIn : angleOut; }
  ::Point_2 ArcEnd(Side side) const;
  ::Point_2 SpiralOuterEnd(Side side) const;
  double SpiralOuterAngle(Side side) const;

  // Arc ends, and the outer ends of the spirals.
  ::Point_2 GetEntryPoint() const;
  ::Point_2 GetExitPoint() const;
  ::Point_2 GetEntrySpiralStart() const;
  ::Point_2 GetExitSpiralEnd() const;
  // Azimuths of travel at those four points.
  double GetEntrySpiralStartAzimuth() const;
  double GetEntryAzimuth() const;
  double GetExitAzimuth() const;
  double GetExitSpiralEndAzimuth() const;
  // The signed angle of the circular arc from angleIn to angleOut in the
  // sense of travel; an arc within 1e-9 of a full turn counts as none.
  double GetArcAngle() const;
  // Length of the circular arc, spirals not included.
  double GetArcLength() const;
  // Signed change of direction over the element, spirals included;
  // counterclockwise positive.
  double GetDeflection() const;

  // The radius, and the turning sense: +1 counterclockwise (turns left),
  // -1 clockwise (turns right).
  double Radius() const;
  double Sense() const;

  // The direction of travel, as a polar angle, at the point of the circle
  // at polar angle a; at the arc's two ends.
  double TravelAngle(double a) const;
  double GetEntryAngle() const;
  double GetExitAngle() const;

  // Directions of travel, as polar angles, where the entry spiral begins
  // (the direction of the incoming straight) and where the exit spiral ends
  // (that of the outgoing straight).
  double GetEntrySpiralStartAngle() const;
  double GetExitSpiralEndAngle() const;

  // A point of a spiral on the exact clothoid, with the direction of travel
  // there as a polar angle: the entry spiral laid from ZH along the incoming
  // straight, the exit spiral back from HZ along the outgoing straight, each
  // turning toward the curve; distance counts from the spiral's outer end.
  struct SpiralPoint {
    ::Point_2 point;
    double angle;
  };
  SpiralPoint OnSpiral(Side side, double distance) const;

  double angleIn = 0;   // polar angle where the arc begins
  double angleOut = 0;  // polar angle where the arc ends
  double lengthIn;      // entry spiral length
  double lengthOut;     // exit spiral length
};

// The turning sense of an oriented circle: +1 counterclockwise, -1
// clockwise.
double Sense(const Circle_2& circle);

// Whether a side of a curve carries a spiral in the geometry and its
// measures: neither the radius nor the length is zero (IsZeroLength).
// Otherwise the spiral's quantities are 0 and its outer end is the arc's end.
bool HasSpiral(double radius, double length);

// Whether a spiral is written as a piece of its own, its length counted in
// the stations of the Geopak file and LandXML: IsWrittenLength. A spiral of
// exactly kZeroLength counts in the geometry but is not written; a negative
// one is neither.
bool SpiralIsWritten(double length);

// Azimuth of a direction: from +y turning clockwise toward +x, in [0, 2*pi].
double Azimuth(const Vector_2& v);

// Spiral quantities of one side of a curve; each 0 without a spiral
// (HasSpiral).
double SpiralShift(double radius, double length);
double SpiralTangentOffset(double radius, double length);
double SpiralAngle(double radius, double length);

// The record's circle enlarged by the spiral shift, with its orientation.
Circle_2 ShiftedCircle(const IntersectionPoint& record, double length);

// The common tangent of two oriented circles, travelled from the first to
// the second in the sense of each circle.
bool DirectedTangent(const Circle_2& from, const Circle_2& to, Segment_2& tangent);

// Whether both coordinates are numbers.
bool IsFinite(const Point_2& p);

// Moves the line sideways by s: to the right of its direction for s > 0.
void OffsetLine(Line_2& line, double s);

#endif

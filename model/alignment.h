// The document of one generation run: the intersection-point table read from
// the input file and the chain of alignment elements built from it.
#ifndef VELMARO_MODEL_ALIGNMENT_H
#define VELMARO_MODEL_ALIGNMENT_H

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "geometry/kernel.h"

// Kind codes of an intersection-point record (the keyword of its line).
namespace PointKind {
enum : std::int32_t {
  End = 1,            // SE, QD, ZD: start or end point
  Intersection = 2,   // JD, IP: corner with radius and spiral lengths
  IntersectionA = 3,  // JDA, IPA: corner with radius and spiral parameters A
  Centre = 4,         // CE: the point is the curve centre
  CentreA = 5,        // CEA: curve centre with spiral parameters A
};
}

// Type codes of the alignment elements.
namespace UnitType {
enum : std::int32_t { Line = 1, Curve = 2 };
}

struct IntersectionPoint {
  std::int32_t kind = 0;
  Point_2 point{0, 0};
  double radius = 0;     // positive: turns left (counterclockwise)
  double lengthIn = 0;   // entry spiral length, 0 for none
  double lengthOut = 0;  // exit spiral length, 0 for none

  // Replaces a corner by the centre of its curve; false when the corner
  // has no solution. prev is already fitted, next is as loaded.
  bool FitCentre(const IntersectionPoint& prev, const IntersectionPoint& next);

  // The straight element from this record's circle to next's, cut back by
  // the spirals, with the arc end angle of this curve and the arc start
  // angle of next's curve. The outputs hold only when the result is true.
  bool BuildTangent(const IntersectionPoint& next, Segment_2& segment, double& angleOut,
                    double& angleIn) const;
};

class CUnitBase {
 public:
  explicit CUnitBase(std::int32_t type) : type(type) {}
  virtual ~CUnitBase() = default;
  virtual std::int32_t GetType() const { return type; }

  CUnitBase(const CUnitBase&) = delete;
  CUnitBase& operator=(const CUnitBase&) = delete;

  const std::int32_t type;
};

class CAlignment {
 public:
  CAlignment() = default;
  CAlignment(const CAlignment&) = delete;
  CAlignment& operator=(const CAlignment&) = delete;

  bool Load(const std::filesystem::path& path);
  bool FitCurves();
  bool BuildElements();
  bool WriteAxes(const std::filesystem::path& path) const;
  bool WriteGeopak(const std::filesystem::path& path) const;

  // Members are destroyed in reverse order: the elements first, then the table.
  std::int32_t lineCount = 0;
  std::vector<IntersectionPoint> points;
  std::list<std::unique_ptr<CUnitBase>> elements;
};

// The path as UTF-8 text, exactly as the user gave it.
std::string PathText(const std::filesystem::path& path);

#endif

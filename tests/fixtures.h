// SPDX-License-Identifier: GPL-3.0-or-later
// Fixtures of the tests from the geometry layer up: the records of an
// intersection-point text as the reader gives them, an alignment built
// from them as the generation run builds it, one worked curve, and the
// repository's example. Reading a file whole is ReadBytes, in
// tests/test_support.h.
#ifndef VELMARO_TESTS_FIXTURES_H
#define VELMARO_TESTS_FIXTURES_H

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "geometry/fitting.h"
#include "geometry/tangents.h"
#include "geometry/walk.h"
#include "model/reader.h"
#include "model/records.h"
#include "model/stationing.h"
#include "tests/records_fixture.h"
#include "tests/test_support.h"

// An intersection-point file's text, read as the file would be. A faulty
// line fails the test that gave it.
inline PointFile ParseFile(const std::string& text) {
  PointFile file;
  const std::optional<Error> error = ReadPointText(text, file);
  if (error) ADD_FAILURE() << "message " << error->cause << " for line " << error->number;
  return file;
}

// Its records alone.
inline std::vector<IntersectionPoint> Parse(const std::string& text) { return ParseFile(text).points; }

// An alignment as the generation run builds it: the records as read and
// as fitted, the element chain and the numbering of its stations.
struct Built {
  std::vector<IntersectionPoint> loaded;
  std::vector<IntersectionPoint> fitted;
  ElementList elements;
  CStationing numbering;
};

inline Built Build(const std::vector<IntersectionPoint>& records, const StationingRecords& stationing = {}) {
  Built result;
  result.loaded = records;
  result.fitted = records;
  const bool built = !FitCurves(result.fitted) && !BuildElements(result.fitted, result.elements);
  EXPECT_TRUE(built) << "the fixture has no geometric solution";
  const double length = WalkPieces(result.elements, SpiralStations::Every, 0, [](const Piece&) {});
  const std::optional<Error> error = CStationing::Make(stationing, length, result.numbering);
  if (error) ADD_FAILURE() << "message " << error->cause << " for line " << error->number;
  return result;
}

// The file's start station and equations number the alignment.
inline Built Build(const std::string& text) {
  const PointFile file = ParseFile(text);
  return Build(file.points, file.stationing);
}

// Start (0, 0), a corner at (0, 1000) that turns 40° (sense +1 left, -1
// right) toward the end, R 600, spirals 120 and 80.
inline std::vector<IntersectionPoint> Worked(double sense) {
  const double a = 40 * pi / 180;
  return {Record(PointKind::Centre, 0, 0), Record(PointKind::Intersection, 0, 1000, sense * 600, 120, 80),
          Record(PointKind::Centre, -sense * 1000 * std::sin(a), 1000 + 1000 * std::cos(a))};
}

// examples/alignment.txt of the repository: a 27 km line with ten curves.
inline std::filesystem::path ExamplePath() {
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "examples" / "alignment.txt";
}

// examples/alignment.txt.profile: the profile of that line, nine grade
// change points with their vertical curves.
inline std::filesystem::path ExampleProfilePath() {
  std::filesystem::path path = ExamplePath();
  path += ".profile";
  return path;
}

#endif

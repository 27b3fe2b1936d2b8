// SPDX-License-Identifier: GPL-3.0-or-later
// velmaro_locate_bench: how fast surveyed points are located on a line.
//
//   velmaro_locate_bench ALIGNMENT [POINTS] [REPEAT]
//
// Reads the intersection-point file ALIGNMENT, builds its line and locates
// POINTS points (default 100,000) on it, best of REPEAT runs (default 5),
// in two spreads: beside the line, at stations and offsets (-50 m to
// 50 m) drawn evenly, and anywhere in the line's bounding box widened by a
// kilometre. Reports the seconds and the points per second of each, and
// the pieces of the line, so that the cost per point and piece shows.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "geometry/fitting.h"
#include "geometry/locate.h"
#include "geometry/tangents.h"
#include "model/reader.h"

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "velmaro_locate_bench: %s\n", what.c_str());
  std::exit(1);
}

// A fixed sequence in [0, 1), the same on every run.
struct Uniform {
  unsigned long long state = 88172645463325252ULL;
  double operator()() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  }
};

std::vector<Point_2> Beside(const CWalk& walk, std::size_t n) {
  Uniform next;
  std::vector<Point_2> points;
  for (std::size_t i = 0; i < n; ++i) {
    const LinePoint at = walk.Evaluate(next() * walk.Length());
    const double d = 100 * next() - 50;
    points.push_back(at.point + d * Vector_2(std::cos(at.azimuth), -std::sin(at.azimuth)));
  }
  return points;
}

std::vector<Point_2> Anywhere(const CWalk& walk, std::size_t n) {
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (double s = 0; s <= walk.Length(); s += 10) {
    const Point_2 p = walk.Evaluate(s).point;
    minX = std::min(minX, p.x()), minY = std::min(minY, p.y());
    maxX = std::max(maxX, p.x()), maxY = std::max(maxY, p.y());
  }
  Uniform next;
  std::vector<Point_2> points;
  for (std::size_t i = 0; i < n; ++i)
    points.push_back(Point_2(minX - 1000 + (maxX - minX + 2000) * next(), minY - 1000 + (maxY - minY + 2000) * next()));
  return points;
}

// The best time of locating every point, and how many of them lie
// outside the line (so that the work is not optimised away).
double Best(const CLocator& locator, const std::vector<Point_2>& points, int repeat, std::size_t& outside) {
  double best = 1e300;
  for (int r = 0; r < repeat; ++r) {
    outside = 0;
    const Clock::time_point start = Clock::now();
    for (const Point_2& p : points) outside += locator.Locate(p).outside ? 1 : 0;
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) Fail("usage: velmaro_locate_bench ALIGNMENT [POINTS] [REPEAT]");
  const std::size_t n = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 100000;
  const int repeat = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  PointFile file;
  if (ReadPointFile(argv[1], file)) Fail(std::string("cannot read ") + argv[1]);
  ElementList elements;
  if (FitCurves(file.points) || BuildElements(file.points, elements)) Fail("the line has no geometric solution");
  const CWalk walk(elements);
  const Clock::time_point built = Clock::now();
  const CLocator locator(walk);
  const double building = std::chrono::duration<double>(Clock::now() - built).count();
  std::printf("%zu pieces, %.0f m; the locator built in %.6f s\n", walk.Size(), walk.Length(), building);
  const struct {
    const char* name;
    std::vector<Point_2> points;
  } spreads[] = {{"beside the line", Beside(walk, n)}, {"anywhere in its box", Anywhere(walk, n)}};
  for (const auto& spread : spreads) {
    std::size_t outside = 0;
    const double seconds = Best(locator, spread.points, repeat, outside);
    std::printf("%-20s %zu points in %.3f s: %.0f points per second (%zu outside)\n", spread.name, n, seconds,
                n / seconds, outside);
  }
  return 0;
}

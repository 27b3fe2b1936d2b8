// SPDX-License-Identifier: GPL-3.0-or-later
// Label placement: the boxes of the texts, the pieces of the centre line
// and the leaders are kept, and a new text goes where it meets no other
// text, its leader crosses no other, and it meets fewest pieces of line.
#ifndef VELMARO_PLAN_LABELS_H
#define VELMARO_PLAN_LABELS_H

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/kernel.h"
#include "plan/sheet.h"
#include "plan/svg_text.h"

// A rectangle on paper: centre, unit direction of its length, half length,
// half width.
struct Box {
  Point_2 centre{0, 0};
  Vector_2 along{1, 0};
  double halfLength = 0, halfWidth = 0;
};

bool Overlap(const Box& a, const Box& b);

// The unit vector of v, or fallback when v has no direction.
Vector_2 Normalized(const Vector_2& v, const Vector_2& fallback);

// The rectangle as a box.
Box BoxOf(const Rect& r);

// Whether the box lies wholly within the rectangle.
bool Inside(const Box& box, const Rect& r);

// The boxes on the sheet, texts and pieces of line, each kind found
// through a grid of square cells of its own.
class COccupied {
 public:
  void AddText(const Box& box) { Add(texts, box); }
  // A segment as a thin box, cut into pieces no longer than a cell.
  void AddSegment(const Point_2& a, const Point_2& b, double halfWidth);
  // Whether the box meets a text; a text or a piece of line.
  bool MeetsText(const Box& box) const { return Meets(texts, box); }
  bool MeetsAny(const Box& box) const { return Meets(texts, box) || Meets(lines, box); }
  // How many pieces of line the box meets.
  size_t Lines(const Box& box) const;
  // The leaders, kept apart from the boxes: whether a new one would cross
  // one of them.
  void AddLeader(const Point_2& a, const Point_2& b);
  bool CrossesLeader(const Point_2& a, const Point_2& b) const;
  // How many boxes have their centre within the rectangle.
  size_t Points(const Rect& r) const;
  // The smallest rectangle that holds every text and piece of line, left
  // beyond right when there are none.
  Rect Bounds() const;

 private:
  static constexpr double kCell = 10;
  struct Grid {
    std::vector<Box> boxes;
    std::unordered_map<std::int64_t, std::vector<size_t>> cells;
  };
  static void Add(Grid& grid, const Box& box);
  static bool Meets(const Grid& grid, const Box& box);
  template <typename F>
  static void ForCells(const Box& box, F f);
  Grid texts, lines;
  std::vector<std::pair<Point_2, Point_2>> leaders;
  std::unordered_map<std::int64_t, std::vector<size_t>> leaderCells;
};

// A text written across the centre line: from a point of the line along a
// normal, after a leader.
struct CrossLabel {
  double station = 0;
  double side = 1;  // +1 left of travel, -1 right
  Point_2 point{0, 0};    // on the centre line
  Vector_2 along{1, 0};   // the direction of travel there
  Vector_2 normal{0, 1};  // toward the label's side
  double size = 0;
  double leader = 0;          // length of the leader to the text
  bool leaderAlways = false;  // else drawn only when the text has moved
  std::string text;
  std::string cls, leaderCls;
  // Where it goes: moved this far along the line.
  double shift = 0;
  // The farthest it may be moved along the line from its point, where
  // that is less than any label's.
  double farthest = HUGE_VAL;
};

// The box of a label's text when it is moved shift along the line.
Box CrossBox(const CrossLabel& label, double shift);

// Puts the labels of one side of the line, in order of station, at least a
// pitch apart along it: every run of labels that would come closer is
// spread evenly about where its labels belong. k is the paper's
// millimetres per metre. The moves become the labels' shifts.
void Spread(std::vector<CrossLabel*>& labels, double k);

// Puts the labels across the line one by one, each clear of the texts
// before it and in order along its side of the line.
class CLabelPlacer {
 public:
  // k: the paper's millimetres per metre.
  CLabelPlacer(COccupied& occupied, const Rect& within, double k) : occupied(occupied), within(within), k(k) {}

  // Puts the label where its shift says, or, when its text would meet
  // anything there, moves it on a pitch at a time (with moves), up to four
  // pitches from its point, to the first place where it meets nothing, or
  // else where it meets fewest lines. It is never put where it would meet
  // another text, leave the rectangle `within`, come before a label of its
  // side with a smaller station or after one with a larger, or have its
  // leader cross another: with no such place, or without moves where it
  // meets a line, it is left out (false).
  bool Place(CrossLabel& label, bool moves);

 private:
  bool InOrder(const CrossLabel& label, double shift) const;

  COccupied& occupied;
  Rect within;
  double k;
  // Of the labels placed on each side (left, right): where each went along
  // the line, in millimetres, by its station.
  std::map<double, double> placedBySide[2];
};

void WriteCrossLabel(CSvg& leaders, CSvg& texts, const CrossLabel& label);

#endif

// SPDX-License-Identifier: GPL-3.0-or-later
// The alignment as a CAD drawing (DXF, release 2000) in world coordinates:
// x easting, y northing, one drawing unit a metre, so that the drawing lies
// on a map of the same survey grid. Layers:
//   中线  the centre line: straights as lines, circular arcs as arcs,
//         transition spirals as polylines on the exact clothoid
//   切线  the tangent polygon QD–JD1–…–ZD
//   交点  a mark and the name at every intersection point
//   主点  a tick and "ZH K0+499.027" at every main point, across the line on
//         the curve's inside
//   里程  kilometre posts K1, K2, … and ticks every 100 m
//   中线3D  with a profile only: the centre line within the profile's ends
//         as 3D polylines, one per piece of the line, whose vertices carry
//         the design elevation, each chord within kChordTolerance of the
//         line in plan and in height
// The text is in the GBK code page ($DWGCODEPAGE ANSI_936) with a text
// style of a Chinese font, sized for printing at 1:2000. Everything here is
// a pure function of its arguments.
#ifndef VELMARO_PLAN_DRAWING_H
#define VELMARO_PLAN_DRAWING_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

class CProfile;
struct CurveTable;

// Why the alignment a curve element table was built from has no drawing:
// the table has no rows, the elements do not belong to the records, the
// line's coordinates are not finite or it is longer than kLongestDrawing.
std::optional<Error> DrawingError(const CurveTable& table);

// Receives the drawing's bytes in order; returns false to stop.
using DrawingSink = std::function<bool(std::string_view)>;

// The drawing's text, lines ended by a line feed alone, handed to write in
// pieces of whole lines of about chunk bytes as it is made, so that memory
// does not grow with the drawing. The elements behind the table's chain
// must still be alive; timeStamp (Unix time) is the drawing's creation and
// update date. False, with nothing written, when DrawingError gives an
// error; false when write returns false, and what was written is then no
// file to keep.
// With a profile the drawing gains the layer 中线3D.
bool StreamDrawingDxf(const CurveTable& table, std::int64_t timeStamp, std::size_t chunk,
                      const DrawingSink& write, const CProfile* profile = nullptr);

// The whole text at once, or the error of DrawingError.
struct DrawingResult {
  std::string dxf;
  std::optional<Error> error;
};
DrawingResult DrawingDxf(const CurveTable& table, std::int64_t timeStamp, const CProfile* profile = nullptr);

// The layers in the order of the layer table: each name as UTF-8 and as
// the GBK bytes the drawing holds.
struct DrawingLayer {
  std::string_view name;
  std::string_view gbk;
  int colour;  // the CAD colour index
};
constexpr DrawingLayer kDrawingLayers[] = {
    {"中线", "\xD6\xD0\xCF\xDF", 1},  // red
    {"切线", "\xC7\xD0\xCF\xDF", 8},  // grey
    {"交点", "\xBD\xBB\xB5\xE3", 4},  // cyan
    {"主点", "\xD6\xF7\xB5\xE3", 3},  // green
    {"里程", "\xC0\xEF\xB3\xCC", 2},  // yellow
};

// The layer of the centre line in 3D, after those above.
constexpr DrawingLayer kProfileLayer = {"中线3D", "\xD6\xD0\xCF\xDF" "3D", 6};  // magenta

// The largest distance in metres that a chord of 中线3D keeps from the
// line, in plan and in height.
constexpr double kChordTolerance = 0.001;

// Heights of the text in metres: 2.5 mm and 3.5 mm on paper at 1:2000.
constexpr double kLabelHeight = 5.0;
constexpr double kPostHeight = 7.0;

// The longest alignment drawn, in metres (10000 km).
constexpr double kLongestDrawing = 1e7;

// The largest distance in metres that a spiral's polyline keeps from the
// exact clothoid.
constexpr double kSpiralTolerance = 0.001;

#endif

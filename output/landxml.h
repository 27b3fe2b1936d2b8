// SPDX-License-Identifier: GPL-3.0-or-later
// The alignment as a LandXML 1.2 document: one Alignment whose CoordGeom
// holds a Line for every straight, a Spiral for every transition spiral and
// a Curve for every circular arc, in the order of travel.
#ifndef VELMARO_OUTPUT_LANDXML_H
#define VELMARO_OUTPUT_LANDXML_H

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "geometry/profile.h"
#include "model/stationing.h"

class CUnitBase;

struct LandXmlHeader {
  // The input file's name without its folder; names the project and the
  // alignment, made valid text as ValidText has it (bytes that are not
  // UTF-8 as U+FFFD, control characters dropped).
  std::string name;
  // Seconds since 1970-01-01 00:00:00 UTC: the root's date and time, in
  // UTC. Times outside the years 1970 to 9999 are taken as the nearer end.
  std::int64_t unixTime = 0;
  // The program's version, written with the application's name.
  std::string version;
};

// The whole document for the element chain that BuildElements leaves.
// Points are written northing first ("y x"); coordinates, lengths, radii
// and stations with six decimals. Pieces no longer than kZeroLength (a
// straight of length zero between two curves, an arc of length zero) are
// left out, but their lengths still count in the stations, which advance
// as the Geopak writer advances them (geometry/walk.h). Lines end in a line feed
// alone; written with COutputFile they end in CR LF like the other outputs.
//
// The numbering gives the alignment's staStart, the start station's value;
// the pieces' stations run on from it without a break, and each station
// equation is a StaEquation at the continuous station where it lies. A
// profile, when there is one, is the alignment's Profile: one ProfAlign
// with a PVI at the ends and at every grade change without curve and a
// CircCurve (length 2T, radius R) at the others, each with its continuous
// station and elevation as its text.
std::string LandXmlText(const LandXmlHeader& header, const std::list<std::unique_ptr<CUnitBase>>& elements,
                        const CStationing& numbering = CStationing(), const CProfile* profile = nullptr);

#endif

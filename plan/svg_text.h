// SPDX-License-Identifier: GPL-3.0-or-later
// The SVG text of the plan: its elements written through the XML writer
// with paper numbers of three decimals, and how wide a text is drawn.
#ifndef VELMARO_PLAN_SVG_TEXT_H
#define VELMARO_PLAN_SVG_TEXT_H

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/kernel.h"
#include "output/xml_writer.h"
#include "plan/sheet.h"

// The characters of a text as UTF-8 pieces, made valid by
// ForEachValidCharacter; line breaks and tabs become spaces (the drawing
// has no line breaks in a text).
std::vector<std::string_view> Characters(std::string_view text);

// How wide a text is drawn at the given height, roughly: Latin letters and
// digits about 0.6 of the height, everything else (Chinese, degree and
// minute signs) a full height.
double TextWidth(std::string_view text, double size);

// The end of a text that fits into width, after an ellipsis when the text
// was cut.
std::string FittedTail(std::string_view text, double size, double width);

using SvgAttributes = std::initializer_list<std::pair<std::string_view, std::string_view>>;

class CSvg {
 public:
  // A coordinate or length on paper with three decimals. A number that is
  // not finite is written as 0 and spoils the whole drawing.
  std::string Number(double value);
  // "x y".
  std::string Pair(const Point_2& p);

  CSvg& Start(std::string_view name, SvgAttributes attributes = {});
  CSvg& Attribute(std::string_view name, double value);
  CSvg& Attribute(std::string_view name, std::string_view value) {
    xml.Attribute(name, value);
    return *this;
  }

  // A group of elements with the given attributes, up to EndGroup.
  void Group(SvgAttributes attributes);
  void EndGroup();
  // Markup written by another CSvg.
  void Insert(const CSvg& other);

  // width (optional): the stroke width of this line.
  void Line(std::string_view cls, const Point_2& a, const Point_2& b, std::string_view width = {});
  void Circle(std::string_view cls, const Point_2& c, double r);
  void Rectangle(const Rect& r, SvgAttributes style);
  // A path with the given attributes and path data.
  void Path(SvgAttributes attributes, std::string_view d);
  // Upright text at p; anchor is start, middle or end.
  void Label(std::string_view cls, const Point_2& p, double size, std::string_view anchor,
             std::string_view text);
  // Text at p turned by degrees (clockwise on paper) about p.
  void TurnedLabel(std::string_view cls, const Point_2& p, double degrees, double size,
                   std::string_view anchor, std::string_view text);
  // Character data with its line breaks and tabs as spaces.
  CSvg& Text(std::string_view text);

  CXmlWriter xml{0, 3};
  bool finite = true;

 private:
  void TextStart(std::string_view cls, const Point_2& p, double size, std::string_view anchor);
};

#endif

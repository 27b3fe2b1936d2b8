// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/svg_text.h"

#include <cmath>

#include "output/format.h"
#include "output/xml_text.h"

// Writes the plan's SVG elements and estimates how much room a text takes. Numeric coordinates and
// sizes go through Number, which clears the finite flag on a bad value; Insert carries the flag
// along, so one look at it after drawing covers inserted parts too. An element is started, given
// its attributes and then closed or filled, in that order. Measuring and cutting both split a text
// with Characters, so they agree on its width.
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> characters;
  ForEachValidCharacter(text, [&](std::string_view bytes, char32_t code) {
    // The space is a string literal, so its view stays valid after the return.
    characters.push_back(IsBreak(code) ? std::string_view(" ") : bytes);
  });
  return characters;
}

namespace {

// Tests the length in bytes: a single UTF-8 byte is ASCII and counts 0.6, anything longer a full
// height, accented Latin letters included.
double CharacterWidth(std::string_view c) { return c.size() == 1 ? 0.6 : 1.0; }

}  // namespace

// "JD3" at size 5 is 3 × 0.6 × 5 = 9 wide.
double TextWidth(std::string_view text, double size) {
  double width = 0;
  for (std::string_view c : Characters(text)) width += CharacterWidth(c);
  return width * size;
}

// Keeps characters from the end backwards while they fit. "abcdef" at size 10 is 36 wide; for a
// width of 25 the ellipsis takes 10 and two letters 12, a third would make 28, so the result is
// "…ef".
std::string FittedTail(std::string_view text, double size, double width) {
  const std::vector<std::string_view> characters = Characters(text);
  double total = 0;
  for (std::string_view c : characters) total += CharacterWidth(c) * size;
  if (total <= width) return std::string(text);
  // Counted first and written in any case of a cut, so a width below one full character still
  // yields the ellipsis alone.
  double used = size;  // the ellipsis
  size_t first = characters.size();
  while (first > 0 && used + CharacterWidth(characters[first - 1]) * size <= width) {
    --first;
    used += CharacterWidth(characters[first]) * size;
  }
  std::string tail = "…";
  for (size_t i = first; i < characters.size(); ++i) tail += characters[i];
  return tail;
}

std::string CSvg::Number(double value) {
  // Writing 0 keeps the markup well formed; the flag is what tells that the drawing can't be used,
  // and nothing here sets it back to true.
  if (!std::isfinite(value)) {
    finite = false;
    value = 0;
  }
  return FixedText(value, 3);
}

std::string CSvg::Pair(const Point_2& p) { return Number(p.x()) + ' ' + Number(p.y()); }

// Leaves the element open so that more attributes can be chained on; the caller has to end it
// through xml.
CSvg& CSvg::Start(std::string_view name, SvgAttributes attributes) {
  xml.Start(name);
  for (const auto& [key, value] : attributes) xml.Attribute(key, value);
  return *this;
}

CSvg& CSvg::Attribute(std::string_view name, double value) {
  xml.VerbatimAttribute(name, Number(value));
  return *this;
}

// Each Group needs its EndGroup, with the child elements written in between.
void CSvg::Group(SvgAttributes attributes) { Start("g", attributes).xml.Children(); }

void CSvg::EndGroup() { xml.End(); }

void CSvg::Insert(const CSvg& other) {
  xml.Markup(other.xml.Bytes());
  // Without this a bad number in the inserted drawing would pass unnoticed as a 0.
  finite = finite && other.finite;
}

// An empty class or width leaves its attribute out, so the stroke then comes from the surrounding
// styles.
void CSvg::Line(std::string_view cls, const Point_2& a, const Point_2& b, std::string_view width) {
  xml.Start("line");
  if (!cls.empty()) xml.Attribute("class", cls);
  if (!width.empty()) xml.Attribute("stroke-width", width);
  Attribute("x1", a.x()).Attribute("y1", a.y()).Attribute("x2", b.x()).Attribute("y2", b.y());
  xml.Empty();
}

void CSvg::Circle(std::string_view cls, const Point_2& c, double r) {
  Start("circle", {{"class", cls}}).Attribute("cx", c.x()).Attribute("cy", c.y()).Attribute("r", r);
  xml.Empty();
}

void CSvg::Rectangle(const Rect& r, SvgAttributes style) {
  xml.Start("rect");
  Attribute("x", r.left).Attribute("y", r.top).Attribute("width", r.Width()).Attribute("height", r.Height());
  for (const auto& [key, value] : style) xml.Attribute(key, value);
  xml.Empty();
}

void CSvg::Path(SvgAttributes attributes, std::string_view d) {
  Start("path", attributes).xml.VerbatimAttribute("d", d).Empty();
}

// Stops before the content so that TurnedLabel can still add its transform. An anchor of start is
// not written because it is SVG's default.
void CSvg::TextStart(std::string_view cls, const Point_2& p, double size, std::string_view anchor) {
  xml.Start("text");
  if (!cls.empty()) xml.Attribute("class", cls);
  Attribute("x", p.x()).Attribute("y", p.y()).Attribute("font-size", size);
  if (anchor != "start") xml.Attribute("text-anchor", anchor);
}

void CSvg::Label(std::string_view cls, const Point_2& p, double size, std::string_view anchor,
                std::string_view text) {
  TextStart(cls, p, size, anchor);
  xml.Content();
  Text(text).xml.Close();
}

void CSvg::TurnedLabel(std::string_view cls, const Point_2& p, double degrees, double size,
                      std::string_view anchor, std::string_view text) {
  TextStart(cls, p, size, anchor);
  // The centre is given as p, so the anchor point stays in place; with the angle alone SVG would
  // turn the text about the origin.
  xml.VerbatimAttribute("transform", "rotate(" + Number(degrees) + ' ' + Pair(p) + ')');
  xml.Content();
  Text(text).xml.Close();
}

CSvg& CSvg::Text(std::string_view text) {
  xml.Text(OneLineText(text));
  return *this;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// A small writer of XML text, shared by LandXML and the plan drawing: start
// and end tags with their attributes, escaped character data, and numbers
// in fixed point through output/format. Children are indented by a fixed
// number of spaces per level (none for a document that is not indented);
// every tag that ends a line ends it with a line feed alone.
#ifndef VELMARO_OUTPUT_XML_WRITER_H
#define VELMARO_OUTPUT_XML_WRITER_H

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class XmlWriter {
 public:
  // indent: spaces per level of nesting; decimals: the digits after the
  // point of every number (a number that rounds to zero has no minus sign);
  // depth: the level of the first element, for a piece of a document that
  // is inserted into another with Markup.
  XmlWriter(int indent, int decimals, int depth = 0) : indent_(indent), decimals_(decimals), depth_(depth) {}

  // <?xml version="1.0" encoding="UTF-8"?>
  XmlWriter& Declaration();

  // "<name" at the current depth; attributes follow, then one of Empty,
  // Children or Content closes the start tag.
  XmlWriter& Start(std::string_view name);
  // An attribute whose value is escaped.
  XmlWriter& Attribute(std::string_view name, std::string_view value);
  // An attribute whose value is a number.
  XmlWriter& Attribute(std::string_view name, double value);
  // An attribute whose value is written as it stands: only for values
  // known to hold no markup character (a fixed list of font names, path
  // data made of numbers).
  XmlWriter& VerbatimAttribute(std::string_view name, std::string_view value);

  // "/>" and the end of the line: the element has no content.
  XmlWriter& Empty();
  // ">" and the end of the line: child elements follow, one level deeper,
  // until End.
  XmlWriter& Children();
  // ">": character data follows on the same line, until Close.
  XmlWriter& Content();

  // Character data, escaped.
  XmlWriter& Text(std::string_view text);
  // A number as character data.
  XmlWriter& Number(double value);
  // Markup that another writer made, inserted as it stands.
  XmlWriter& Markup(std::string_view markup);

  // The end tag of the element whose children were written, on its own
  // line at its own depth.
  XmlWriter& End();
  // The end tag of the element whose character data was written, and the
  // end of the line.
  XmlWriter& Close();

  const std::string& Bytes() const { return out_; }
  std::string Take() { return std::move(out_); }

 private:
  void Indent();

  int indent_, decimals_, depth_;
  std::vector<std::string> open_;  // elements whose end tag is to come
  std::string out_;
};

#endif

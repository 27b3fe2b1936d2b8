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

class CXmlWriter {
 public:
  // indent: spaces per level of nesting; decimals: the digits after the
  // point of every number (a number that rounds to zero has no minus sign);
  // depth: the level of the first element, for a piece of a document that
  // is inserted into another with Markup.
  CXmlWriter(int indent, int decimals, int depth = 0) : indent(indent), decimals(decimals), depth(depth) {}

  // <?xml version="1.0" encoding="UTF-8"?>
  CXmlWriter& Declaration();

  // "<name" at the current depth; attributes follow, then one of Empty,
  // Children or Content closes the start tag.
  CXmlWriter& Start(std::string_view name);
  // An attribute whose value is escaped.
  CXmlWriter& Attribute(std::string_view name, std::string_view value);
  // An attribute whose value is a number.
  CXmlWriter& Attribute(std::string_view name, double value);
  // An attribute whose value is written as it stands: only for values
  // known to hold no markup character (a fixed list of font names, path
  // data made of numbers).
  CXmlWriter& VerbatimAttribute(std::string_view name, std::string_view value);

  // "/>" and the end of the line: the element has no content.
  CXmlWriter& Empty();
  // ">" and the end of the line: child elements follow, one level deeper,
  // until End.
  CXmlWriter& Children();
  // ">": character data follows on the same line, until Close.
  CXmlWriter& Content();

  // Character data, escaped.
  CXmlWriter& Text(std::string_view text);
  // A number as character data.
  CXmlWriter& Number(double value);
  // Markup that another writer made, inserted as it stands.
  CXmlWriter& Markup(std::string_view markup);

  // The end tag of the element whose children were written, on its own
  // line at its own depth.
  CXmlWriter& End();
  // The end tag of the element whose character data was written, and the
  // end of the line.
  CXmlWriter& Close();

  const std::string& Bytes() const { return out; }
  std::string Take() { return std::move(out); }

 private:
  void Indent();

  int indent, decimals, depth;
  std::vector<std::string> open;  // elements whose end tag is to come
  std::string out;
};

#endif

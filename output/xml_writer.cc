// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/xml_writer.h"

#include "output/format.h"
#include "output/xml_text.h"

// Builds XML in the string out, while the stack open holds the names of unfinished elements and so
// gives both the indentation and the end tags. Start pushes a name, attributes may follow until
// Empty, Children or Content ends the tag, and Empty, End or Close pops the name. The caller keeps
// this order: a pop needs an element still open.
CXmlWriter& CXmlWriter::Declaration() {
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  return *this;
}

void CXmlWriter::Indent() { out.append(static_cast<size_t>(indent) * (static_cast<size_t>(depth) + open.size()), ' '); }

CXmlWriter& CXmlWriter::Start(std::string_view name) {
  Indent();
  out += '<';
  out += name;
  open.emplace_back(name);
  return *this;
}

CXmlWriter& CXmlWriter::Attribute(std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendXmlEscaped(out, value);
  out += '"';
  return *this;
}

CXmlWriter& CXmlWriter::Attribute(std::string_view name, double value) {
  return VerbatimAttribute(name, FixedText(value, decimals));
}

CXmlWriter& CXmlWriter::VerbatimAttribute(std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += value;
  out += '"';
  return *this;
}

CXmlWriter& CXmlWriter::Empty() {
  out += "/>\n";
  open.pop_back();
  return *this;
}

CXmlWriter& CXmlWriter::Children() {
  out += ">\n";
  return *this;
}

CXmlWriter& CXmlWriter::Content() {
  out += '>';
  return *this;
}

CXmlWriter& CXmlWriter::Text(std::string_view text) {
  AppendXmlEscaped(out, text);
  return *this;
}

CXmlWriter& CXmlWriter::Number(double value) {
  out += FixedText(value, decimals);
  return *this;
}

CXmlWriter& CXmlWriter::Markup(std::string_view markup) {
  out += markup;
  return *this;
}

CXmlWriter& CXmlWriter::End() {
  // The name is taken off the stack before Indent counts it, so the end tag lines up with its
  // start tag.
  std::string name = std::move(open.back());
  open.pop_back();
  Indent();
  out += "</";
  out += name;
  out += ">\n";
  return *this;
}

CXmlWriter& CXmlWriter::Close() {
  out += "</";
  // Appended before the pop, which destroys the name.
  out += open.back();
  out += ">\n";
  open.pop_back();
  return *this;
}

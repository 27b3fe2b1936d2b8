// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/xml_writer.h"

#include "output/format.h"
#include "output/xml_text.h"

XmlWriter& XmlWriter::Declaration() {
  out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  return *this;
}

void XmlWriter::Indent() { out_.append(static_cast<size_t>(indent_) * (static_cast<size_t>(depth_) + open_.size()), ' '); }

XmlWriter& XmlWriter::Start(std::string_view name) {
  Indent();
  out_ += '<';
  out_ += name;
  open_.emplace_back(name);
  return *this;
}

XmlWriter& XmlWriter::Attribute(std::string_view name, std::string_view value) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  AppendXmlEscaped(out_, value);
  out_ += '"';
  return *this;
}

XmlWriter& XmlWriter::Attribute(std::string_view name, double value) {
  return VerbatimAttribute(name, FixedText(value, decimals_));
}

XmlWriter& XmlWriter::VerbatimAttribute(std::string_view name, std::string_view value) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  out_ += value;
  out_ += '"';
  return *this;
}

XmlWriter& XmlWriter::Empty() {
  out_ += "/>\n";
  open_.pop_back();
  return *this;
}

XmlWriter& XmlWriter::Children() {
  out_ += ">\n";
  return *this;
}

XmlWriter& XmlWriter::Content() {
  out_ += '>';
  return *this;
}

XmlWriter& XmlWriter::Text(std::string_view text) {
  AppendXmlEscaped(out_, text);
  return *this;
}

XmlWriter& XmlWriter::Number(double value) {
  out_ += FixedText(value, decimals_);
  return *this;
}

XmlWriter& XmlWriter::Markup(std::string_view markup) {
  out_ += markup;
  return *this;
}

XmlWriter& XmlWriter::End() {
  std::string name = std::move(open_.back());
  open_.pop_back();
  Indent();
  out_ += "</";
  out_ += name;
  out_ += ">\n";
  return *this;
}

XmlWriter& XmlWriter::Close() {
  out_ += "</";
  out_ += open_.back();
  out_ += ">\n";
  open_.pop_back();
  return *this;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the program's XML files back in tests, with libxml2, where the
// LandXML schema lies, and the fixed-point numbers they are written with.
#ifndef VELMARO_TESTS_XML_SUPPORT_H
#define VELMARO_TESTS_XML_SUPPORT_H

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

// libxml2's messages go into a text instead of stderr while one lives.
class CXmlErrors {
 public:
  CXmlErrors() { xmlSetStructuredErrorFunc(&text, &CXmlErrors::Collect); }
  ~CXmlErrors() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
  CXmlErrors(const CXmlErrors&) = delete;
  CXmlErrors& operator=(const CXmlErrors&) = delete;

  static void Collect(void* context, xmlErrorPtr error) {
    if (error && error->message) *static_cast<std::string*>(context) += error->message;
  }
  std::string text;
};

struct XmlDocDeleter {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocDeleter>;

// The parsed document, or null with libxml2's messages in errors.
inline XmlDoc ParseXml(const std::string& text, const char* name, std::string& errors) {
  CXmlErrors collected;
  XmlDoc doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), name, nullptr, XML_PARSE_NONET));
  errors = collected.text;
  return doc;
}

// The LandXML 1.2 schema: in ../shared/landxml beside the repository (it
// is not ours to copy), so a clone without that folder has no such file.
inline std::filesystem::path LandXmlSchemaPath() {
  const std::filesystem::path repository = std::filesystem::path(__FILE__).parent_path().parent_path();
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(repository, error);
  if (error) resolved = repository;
  return resolved.parent_path() / "shared" / "landxml" / "LandXML-1.2.xsd";
}

// Whether a number text has an optional minus, digits, a point and exactly
// this many decimals: no exponent, no plus, and never a negative zero.
inline bool IsFixed(std::string_view t, size_t decimals) {
  const size_t sign = !t.empty() && t[0] == '-' ? 1 : 0;
  const size_t point = t.find('.');
  if (point == std::string_view::npos || point == sign || t.size() != point + 1 + decimals) return false;
  bool zero = true;
  for (size_t i = sign; i < t.size(); ++i) {
    if (i == point) continue;
    if (t[i] < '0' || t[i] > '9') return false;
    zero = zero && t[i] == '0';
  }
  return !(sign && zero);
}

// The value of a number text that has this many decimals; a failure of
// the test that read it otherwise.
inline double FixedNumber(std::string_view t, size_t decimals) {
  EXPECT_TRUE(IsFixed(t, decimals)) << "number text \"" << t << "\" has not " << decimals << " decimals";
  double value = std::nan("");
  std::from_chars(t.data(), t.data() + t.size(), value);
  return value;
}

#endif

// Reading the program's XML files back in tests, with libxml2.
#ifndef VELMARO_TESTS_XML_SUPPORT_H
#define VELMARO_TESTS_XML_SUPPORT_H

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <memory>
#include <string>

// libxml2's messages go into a text instead of stderr while one lives.
class XmlErrors {
 public:
  XmlErrors() { xmlSetStructuredErrorFunc(&text, &XmlErrors::Collect); }
  ~XmlErrors() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
  XmlErrors(const XmlErrors&) = delete;
  XmlErrors& operator=(const XmlErrors&) = delete;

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
  XmlErrors collected;
  XmlDoc doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), name, nullptr, XML_PARSE_NONET));
  errors = collected.text;
  return doc;
}

#endif

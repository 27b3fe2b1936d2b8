// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fuzz/output_checks.h"

#include <libxml/xmlschemas.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "tests/xml_support.h"

namespace {

// One CSV row from bytes[pos...] up to its CR LF, fields split at commas
// outside double quotes ("" inside quotes is one quote). pos moves past
// the CR LF; false when the row has no CR LF or a quote is left open.
bool ReadCsvRow(const std::string& bytes, size_t& pos, std::vector<std::string>& fields) {
  fields.assign(1, std::string());
  bool quoted = false;
  for (; pos < bytes.size(); ++pos) {
    const char c = bytes[pos];
    if (quoted) {
      if (c != '"') {
        fields.back() += c;
      } else if (pos + 1 < bytes.size() && bytes[pos + 1] == '"') {
        fields.back() += '"';
        ++pos;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n') {
      pos += 2;
      return true;
    } else if (c == '\r' || c == '\n') {
      return false;
    } else {
      fields.back() += c;
    }
  }
  return false;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The schema, read once; null when ../shared does not have it.
xmlSchemaPtr LandXmlSchema() {
  static const xmlSchemaPtr schema = []() -> xmlSchemaPtr {
    const std::string path = LandXmlSchemaPath().string();
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) return nullptr;
    XmlErrors errors;
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(path.c_str());
    xmlSchemaPtr parsed = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    return parsed;
  }();
  return schema;
}

}  // namespace

std::string CheckCsv(const std::string& bytes, CsvRows& rows) {
  rows.clear();
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") != 0) return "no byte-order mark";
  size_t pos = 3;
  std::vector<std::string> header, fields;
  if (!ReadCsvRow(bytes, pos, header)) return "the header row does not end in CR LF";
  while (pos < bytes.size()) {
    if (!ReadCsvRow(bytes, pos, fields))
      return "row " + std::to_string(rows.size() + 2) + " does not end in CR LF";
    if (fields.size() != header.size())
      return "row " + std::to_string(rows.size() + 2) + " has " + std::to_string(fields.size()) +
             " fields, the header " + std::to_string(header.size());
    rows.push_back(fields);
  }
  return CheckFinite(bytes);
}

std::string CheckFinite(const std::string& bytes) {
  for (size_t i = 0; i + 3 <= bytes.size(); ++i) {
    std::string word = bytes.substr(i, 3);
    for (char& c : word)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (word != "nan" && word != "inf") continue;
    if (i > 0 && IsLetter(bytes[i - 1])) continue;
    size_t end = i + 3;
    if (word == "inf" && bytes.compare(end, 5, "inity") == 0) end += 5;
    if (end < bytes.size() && IsLetter(bytes[end])) continue;
    return "holds \"" + bytes.substr(i, end - i) + "\" at byte " + std::to_string(i);
  }
  return "";
}

std::string CheckXml(const std::string& bytes, bool landXml) {
  std::string errors;
  XmlDoc doc = ParseXml(bytes, landXml ? "output.xml" : "output.svg", errors);
  if (!doc) return "not well formed: " + errors;
  if (!landXml || !LandXmlSchema()) return "";
  XmlErrors collected;
  xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(LandXmlSchema());
  xmlSchemaSetValidStructuredErrors(validator, &XmlErrors::Collect, &collected.text);
  const int result = xmlSchemaValidateDoc(validator, doc.get());
  xmlSchemaFreeValidCtxt(validator);
  return result == 0 ? "" : "not valid LandXML 1.2: " + collected.text;
}

bool StationMetres(const std::string& text, double& metres) {
  size_t k = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) k = 1;
  const size_t plus = text.find('+');
  if (text.size() < k + 3 || text[k] != 'K' || plus == std::string::npos) return false;
  double km = 0, m = 0;
  const char* first = text.data() + k + 1;
  const char* middle = text.data() + plus;
  const char* last = text.data() + text.size();
  const auto a = std::from_chars(first, middle, km);
  const auto b = std::from_chars(middle + 1, last, m);
  if (a.ec != std::errc() || a.ptr != middle || b.ec != std::errc() || b.ptr != last) return false;
  metres = (negative ? -1 : 1) * (km * 1000 + m);
  return true;
}

double AxesLength(const std::string& bytes) {
  std::istringstream lines(bytes);
  std::string line;
  double total = 0;
  for (int n = 1; std::getline(lines, line); ++n) {
    if (n <= 2) continue;  // the element count and the start point
    std::istringstream fields(line);
    double length = 0;
    if (fields >> length) total += length;
  }
  return total;
}

double LandXmlLength(const std::string& bytes) {
  const size_t element = bytes.find("<Alignment ");
  if (element == std::string::npos) return std::nan("");
  const size_t attribute = bytes.find(" length=\"", element);
  if (attribute == std::string::npos) return std::nan("");
  const size_t first = attribute + 9;
  double length = std::nan("");
  std::from_chars(bytes.data() + first, bytes.data() + bytes.find('"', first), length);
  return length;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fuzz/output_checks.h"

#include <libxml/xmlschemas.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "tests/xml_support.h"

namespace {

// One CSV row from bytes[pos...] up to its CR LF, fields split at commas
// outside double quotes ("" inside quotes is one quote). pos moves past
// the CR LF; false when the row has no CR LF or a quote is left open.
bool ReadCsvRow(const std::string& bytes, size_t& pos, std::vector<std::string>& fields) {
  // A row starts with one empty field, so an empty line counts as one field and each comma outside
  // quotes adds another.
  fields.assign(1, std::string());
  bool quoted = false;
  for (; pos < bytes.size(); ++pos) {
    const char c = bytes[pos];
    if (quoted) {
      // This branch comes first, so commas, CR and LF inside quotes are data and do not end the
      // field or row.
      if (c != '"') {
        fields.back() += c;
      } else if (pos + 1 < bytes.size() && bytes[pos + 1] == '"') {
        // The first quote of a pair is kept and the second skipped: "a""b",c gives the two fields
        // a"b and c.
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
  // The static runs its lambda on the first call only, so later checks share one parsed schema,
  // which is kept until the process ends.
  static const xmlSchemaPtr schema = []() -> xmlSchemaPtr {
    const std::string path = LandXmlSchemaPath().string();
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) return nullptr;
    CXmlErrors errors;
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(path.c_str());
    xmlSchemaPtr parsed = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    return parsed;
  }();
  return schema;
}

// The little-endian number of size bytes at bytes[at...], or 0 where the
// bytes end first.
std::uint32_t Little(const std::string& bytes, size_t at, int size) {
  // Subtracting only after at is known to lie within the bytes avoids an overflow that at + size
  // could have with a corrupt offset.
  if (at > bytes.size() || bytes.size() - at < static_cast<size_t>(size)) return 0;
  std::uint32_t value = 0;
  // Goes from the highest byte down, so the bytes 50 4b 05 06 give 0x06054b50.
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// One part of a zip archive as its central directory entry gives it.
struct ZipPart {
  std::string name;
  // The field local is the offset of the part's local header in the archive; packed and size are
  // its lengths before and after unpacking.
  std::uint32_t method, crc, packed, size, local;
};

// The parts the central directory lists, or the fault.
std::string ZipDirectory(const std::string& bytes, std::vector<ZipPart>& parts) {
  constexpr size_t kEnd = 22;  // the end record without a comment
  if (bytes.size() < kEnd) return "too short for a zip archive";
  // The last place where the record fits. A trailing archive comment pushes the record forward,
  // hence the search backwards. It stops at offset 0 without having tested it, so the signature is
  // compared once more afterwards.
  size_t end = bytes.size() - kEnd;
  while (end > 0 && Little(bytes, end, 4) != 0x06054b50) --end;
  if (Little(bytes, end, 4) != 0x06054b50) return "no end of the zip directory";
  const std::uint32_t count = Little(bytes, end + 10, 2), start = Little(bytes, end + 16, 4);
  size_t at = start;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (Little(bytes, at, 4) != 0x02014b50) return "zip directory entry " + std::to_string(i) + " is broken";
    const std::uint32_t nameLength = Little(bytes, at + 28, 2);
    // The name must lie within the bytes before substr copies it; an offset beyond them has
    // already failed on the signature, as Little gives 0 there.
    if (at + 46 + nameLength > bytes.size()) return "zip directory runs past the end";
    parts.push_back({bytes.substr(at + 46, nameLength), Little(bytes, at + 10, 2), Little(bytes, at + 16, 4),
                     Little(bytes, at + 20, 4), Little(bytes, at + 24, 4), Little(bytes, at + 42, 4)});
    // An entry is 46 fixed bytes, then name, extra field and comment, whose lengths stand at 28,
    // 30 and 32.
    at += 46 + nameLength + Little(bytes, at + 30, 2) + Little(bytes, at + 32, 2);
  }
  return "";
}

// A part's bytes, unpacked and checked against its size and checksum.
std::string UnpackZipPart(const std::string& bytes, const ZipPart& part, std::string& content) {
  if (Little(bytes, part.local, 4) != 0x04034b50) return part.name + ": no local header";
  // Takes the name and extra lengths from the local header itself, because its extra field may
  // differ in length from the one in the central directory.
  const size_t data = part.local + 30 + Little(bytes, part.local + 26, 2) + Little(bytes, part.local + 28, 2);
  if (data > bytes.size() || bytes.size() - data < part.packed) return part.name + ": runs past the end";
  // Bounds the size at 64 MiB before the buffer is allocated, so that a corrupt directory cannot
  // ask for gigabytes.
  if (part.size > (1u << 26)) return part.name + ": larger than any part of a small workbook";
  content.assign(part.size, '\0');
  if (part.method == 0) {
    content = bytes.substr(data, part.packed);
  } else if (part.method == 8) {
    // Negative window bits select raw deflate data, since zip parts carry no zlib header or
    // trailer.
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return part.name + ": zlib fails";
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + data));
    stream.avail_in = part.packed;
    stream.next_out = reinterpret_cast<Bytef*>(content.data());
    stream.avail_out = part.size;
    const int result = inflate(&stream, Z_FINISH);
    // The buffer has exactly the listed size, so a longer stream does not reach its end and a
    // shorter one fails on total_out.
    const bool whole = result == Z_STREAM_END && stream.total_out == part.size;
    inflateEnd(&stream);
    if (!whole) return part.name + ": does not inflate to its size";
  } else {
    return part.name + ": packed by method " + std::to_string(part.method);
  }
  const auto* data8 = reinterpret_cast<const Bytef*>(content.data());
  // A stored part has its size tested only here, because its content was replaced by the packed
  // bytes.
  if (content.size() != part.size || crc32(0, data8, static_cast<uInt>(content.size())) != part.crc)
    return part.name + ": checksum or size differs from the directory";
  return "";
}

// The length test comes first because the subtraction would wrap around for a text shorter than
// the ending.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Splits bytes into lines at CR LF; false when a line has no CR LF or a
// lone CR or LF stands in one.
bool CrLfLines(const std::string& bytes, std::vector<std::string>& lines) {
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) return false;
    lines.push_back(bytes.substr(start, end - start));
    // The search stops at the first CR LF, so a CR or LF left in the piece stands alone:
    // "a\nb\r\n" fails here. Empty input passes with no lines.
    if (lines.back().find_first_of("\r\n") != std::string::npos) return false;
    start = end + 2;
  }
  return true;
}

}  // namespace

// Returns an empty string for a sound workbook, otherwise the first fault. The directory is read
// first, then the needed parts are looked up by name, and only then is each listed part unpacked.
std::string CheckWorkbook(const std::string& bytes) {
  std::vector<ZipPart> parts;
  std::string fault = ZipDirectory(bytes, parts);
  if (!fault.empty()) return fault;
  for (const char* needed : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/worksheets/sheet1.xml",
                             "xl/worksheets/sheet2.xml"}) {
    if (std::none_of(parts.begin(), parts.end(), [&](const ZipPart& p) { return p.name == needed; }))
      return std::string("no part ") + needed;
  }
  for (const ZipPart& part : parts) {
    std::string content;
    if (!(fault = UnpackZipPart(bytes, part, content)).empty()) return fault;
    // Other parts are finished once their size and checksum have matched.
    if (!EndsWith(part.name, ".xml") && !EndsWith(part.name, ".rels")) continue;
    if (!(fault = CheckXml(content, false)).empty()) return part.name + ": " + fault;
    if (part.name.compare(0, 14, "xl/worksheets/") == 0 && !(fault = CheckFinite(content)).empty())
      return part.name + ": " + fault;
  }
  return "";
}

std::string CheckDrawing(const std::string& bytes, const std::vector<std::string>& layers) {
  std::vector<std::string> lines;
  if (!CrLfLines(bytes, lines)) return "a line does not end in CR LF";
  // Lines come in pairs of group code and value. An even count is also what lets the loop below
  // read lines[i + 1] without a further test.
  if (lines.size() % 2 != 0) return "a group code without its value";
  if (lines.size() < 2 || lines[lines.size() - 2] != "  0" || lines.back() != "EOF") return "does not end with EOF";
  std::string fault = CheckFinite(bytes);
  if (!fault.empty()) return fault;
  bool inEntities = false;
  std::string entity;
  int layerCodes = 0;
  // Judges the entity that has just ended, which must have named exactly one layer. The name is
  // still empty at the first "  0" of the section, so nothing is judged there.
  const auto entityEnds = [&]() -> std::string {
    if (entity.empty() || layerCodes == 1) return "";
    return entity + " with " + std::to_string(layerCodes) + " layers";
  };
  for (size_t i = 0; i < lines.size(); i += 2) {
    const std::string& code = lines[i];
    const std::string& value = lines[i + 1];
    if (code.find_first_not_of(' ') == std::string::npos) return "an empty group code at line " + std::to_string(i + 1);
    if (code == "  2" && value == "ENTITIES") inEntities = true;
    // Codes of earlier sections are passed over, so layer names in tables there are not counted as
    // an entity's layer.
    if (!inEntities) continue;
    if (code == "  0") {
      if (!(fault = entityEnds()).empty()) return fault;
      // The closing ENDSEC is the only way to succeed: it comes after the last entity has been
      // judged, and a section left open falls through to the fault at the end.
      if (value == "ENDSEC") return "";
      entity = value;
      layerCodes = 0;
    } else if (code == "  8") {
      ++layerCodes;
      if (std::find(layers.begin(), layers.end(), value) == layers.end())
        return entity + " on the unknown layer \"" + value + "\"";
    }
  }
  return "no ENTITIES section";
}

// On success rows holds the data rows without the header. They are also filled when the final
// search for non-finite numbers reports a fault.
std::string CheckCsv(const std::string& bytes, CsvRows& rows) {
  rows.clear();
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") != 0) return "no byte-order mark";
  size_t pos = 3;
  std::vector<std::string> header, fields;
  if (!ReadCsvRow(bytes, pos, header)) return "the header row does not end in CR LF";
  while (pos < bytes.size()) {
    // Rows are numbered from 1 with the header, so the first data row, read while rows is empty,
    // is reported as row 2.
    if (!ReadCsvRow(bytes, pos, fields))
      return "row " + std::to_string(rows.size() + 2) + " does not end in CR LF";
    if (fields.size() != header.size())
      return "row " + std::to_string(rows.size() + 2) + " has " + std::to_string(fields.size()) +
             " fields, the header " + std::to_string(header.size());
    rows.push_back(fields);
  }
  return CheckFinite(bytes);
}

// Looks for nan and inf as whole words in any text format. "-inf" and "NaN" are reported, while
// "information" passes because a letter follows.
std::string CheckFinite(const std::string& bytes) {
  // Adding to i instead of subtracting from the size keeps the loop from running on fewer than
  // three bytes.
  for (size_t i = 0; i + 3 <= bytes.size(); ++i) {
    std::string word = bytes.substr(i, 3);
    for (char& c : word)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (word != "nan" && word != "inf") continue;
    if (i > 0 && IsLetter(bytes[i - 1])) continue;
    size_t end = i + 3;
    // Moves past the rest of "Infinity" before the next test, which would otherwise take its
    // fourth letter for part of an ordinary word.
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
  // Without the schema, or for other XML, being well formed is enough.
  if (!landXml || !LandXmlSchema()) return "";
  CXmlErrors collected;
  xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(LandXmlSchema());
  // The validator writes its messages into collected, which therefore has to outlive the
  // validation.
  xmlSchemaSetValidStructuredErrors(validator, &CXmlErrors::Collect, &collected.text);
  const int result = xmlSchemaValidateDoc(validator, doc.get());
  xmlSchemaFreeValidCtxt(validator);
  // Zero alone means valid; libxml2 gives a positive code for an invalid document and -1 for an
  // internal failure.
  return result == 0 ? "" : "not valid LandXML 1.2: " + collected.text;
}

// Reads an optional minus, one or more capitals, kilometres, a plus and metres: "-K12+345.5" gives
// -(12 * 1000 + 345.5) = -12345.5. On false, metres keeps its old value.
bool StationMetres(const std::string& text, double& metres) {
  size_t k = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) k = 1;
  const size_t plus = text.find('+');
  const size_t digits = text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ", k);
  // The first character that is not a capital cannot lie beyond the plus, so the kilometre range
  // below is never reversed.
  if (text.size() < k + 3 || digits == k || digits == std::string::npos || plus == std::string::npos) return false;
  double km = 0, m = 0;
  const char* first = text.data() + digits;
  const char* middle = text.data() + plus;
  const char* last = text.data() + text.size();
  const auto a = std::from_chars(first, middle, km);
  const auto b = std::from_chars(middle + 1, last, m);
  // from_chars stops quietly at the first character it cannot use, so both end pointers are
  // compared to refuse trailing text such as "K1+20x".
  if (a.ec != std::errc() || a.ptr != middle || b.ec != std::errc() || b.ptr != last) return false;
  metres = (negative ? -1 : 1) * (km * 1000 + m);
  return true;
}

// Sums the first number of each line from the third on. A line that does not start with a number
// adds nothing.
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
  // The space after the name keeps the search from stopping at an enclosing "<Alignments" element.
  const size_t element = bytes.find("<Alignment ");
  if (element == std::string::npos) return std::nan("");
  const size_t attribute = bytes.find(" length=\"", element);
  if (attribute == std::string::npos) return std::nan("");
  const size_t first = attribute + 9;
  // Stays NaN when the value does not parse, as from_chars then leaves it alone, so a caller's
  // comparison with a tolerance fails instead of seeing a plausible length.
  double length = std::nan("");
  std::from_chars(bytes.data() + first, bytes.data() + bytes.find('"', first), length);
  return length;
}

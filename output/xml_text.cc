// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/xml_text.h"

// An ill-formed sequence counts as far as its longest well-formed
// beginning, one U+FFFD each: the "maximal subpart" practice of the
// Unicode Standard (chapter 3, U+FFFD substitution).
Utf8Sequence DecodeUtf8(std::string_view text, size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return {true, 1, lead};
  size_t trail;
  char32_t code;
  // The range of the byte after the lead: narrower after E0, ED, F0 and
  // F4, which excludes overlong forms, surrogates and code points above
  // U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail = 2;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trail = 3;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {false, 1, 0};
  }
  for (size_t n = 1; n <= trail; ++n) {
    if (i + n >= text.size()) return {false, n, 0};
    const unsigned char byte = static_cast<unsigned char>(text[i + n]);
    if (byte < low || byte > high) return {false, n, 0};
    low = 0x80;
    high = 0xBF;
    code = (code << 6) | (byte & 0x3F);
  }
  return {true, trail + 1, code};
}

bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}

std::string ValidText(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  ForEachValidCharacter(text, [&](std::string_view bytes, char32_t) { valid += bytes; });
  return valid;
}

std::string OneLineText(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  ForEachValidCharacter(text, [&](std::string_view bytes, char32_t code) { line += IsBreak(code) ? " " : bytes; });
  return line;
}

void AppendXmlEscaped(std::string& out, std::string_view text) {
  ForEachValidCharacter(text, [&](std::string_view bytes, char32_t code) {
    switch (code) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default: out += bytes;
    }
  });
}

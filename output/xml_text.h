// SPDX-License-Identifier: GPL-3.0-or-later
// Text in XML files: UTF-8 decoding and the escaping of a text for an
// attribute value or character data, shared by the LandXML and SVG writers.
#ifndef VELMARO_OUTPUT_XML_TEXT_H
#define VELMARO_OUTPUT_XML_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

// The UTF-8 sequence that begins at text[i]: its code point when it is
// well formed, else the length of its longest well-formed beginning (at
// least one byte), which stands for one replacement character.
struct Utf8Sequence {
  bool valid;
  size_t length;
  char32_t code;
};
Utf8Sequence DecodeUtf8(std::string_view text, size_t i);

// Whether XML 1.0 allows the character at all (surrogates never decode).
bool IsXmlChar(char32_t c);

// U+FFFD in UTF-8, which stands for what cannot be written.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Text as the value of an attribute in double quotes (or as character
// data): the five markup characters and the white space that a reader
// would turn into spaces are written as references; bytes that are not
// UTF-8 and characters that XML does not allow become U+FFFD.
void AppendXmlEscaped(std::string& out, std::string_view text);

#endif

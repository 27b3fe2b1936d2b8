// SPDX-License-Identifier: GPL-3.0-or-later
// Text in the outputs: UTF-8 decoding, a text (above all a file's name)
// made valid for every output format, and the escaping of a text for an
// XML attribute value or character data.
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

// Whether a character is a control character that no output holds: C0
// apart from tab, line feed and carriage return, DEL and C1.
constexpr bool IsDroppedControl(char32_t c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F);
}

// The characters of a text made valid, one call piece(bytes, code) each
// in order: every piece that is not well-formed UTF-8 becomes U+FFFD (one
// for each longest well-formed beginning, as a system whose file names
// are UTF-8 shows such a name), the control characters of
// IsDroppedControl are dropped, and the characters XML does not allow
// besides (U+FFFE, U+FFFF) become U+FFFD. Tab, line feed and carriage
// return are left to the format: escaped, or turned into spaces.
template <typename Piece>
void ForEachValidCharacter(std::string_view text, Piece&& piece) {
  for (size_t i = 0; i < text.size();) {
    const Utf8Sequence sequence = DecodeUtf8(text, i);
    if (!sequence.valid || (!IsXmlChar(sequence.code) && !IsDroppedControl(sequence.code))) {
      piece(kReplacementCharacter, char32_t{0xFFFD});
    } else if (!IsDroppedControl(sequence.code)) {
      piece(text.substr(i, sequence.length), sequence.code);
    }
    i += sequence.length;
  }
}

// Tab, line feed and carriage return: what a text of one line shows as
// spaces.
constexpr bool IsBreak(char32_t c) { return c == '\t' || c == '\n' || c == '\r'; }

// The text made valid as ForEachValidCharacter has it, as one string;
// OneLineText also with the IsBreak characters as spaces.
std::string ValidText(std::string_view text);
std::string OneLineText(std::string_view text);

// Text as the value of an attribute in double quotes (or as character
// data): the five markup characters and the white space that a reader
// would turn into spaces are written as references; the rest is made
// valid by ForEachValidCharacter.
void AppendXmlEscaped(std::string& out, std::string_view text);

#endif

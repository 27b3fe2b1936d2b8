// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion between the program's UTF-8 text and the UTF-16 text of the
// Windows API.
#ifndef VELMARO_KIT_TEXT_H
#define VELMARO_KIT_TEXT_H

#include <string>
#include <string_view>

namespace kit {

// Invalid input becomes U+FFFD, never an error.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace kit

#endif

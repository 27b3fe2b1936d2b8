// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/text.h"

#include <windows.h>

namespace kit {

// Each conversion calls the API twice, first without a buffer to get the length, then to fill a
// string of that size; passing the source size keeps a terminator out of the count.
std::wstring Widen(std::string_view utf8) {
  // The API rejects a source size of zero, so empty text returns early.
  if (utf8.empty()) return std::wstring();
  const int size = static_cast<int>(utf8.size());
  int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring out(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), length);
  return out;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return std::string();
  const int size = static_cast<int>(utf16.size());
  // CP_UTF8 requires both trailing arguments to be null; a surrogate pair, two units, counts as
  // four bytes here.
  int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), length, nullptr, nullptr);
  return out;
}

}  // namespace kit

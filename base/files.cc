// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/files.h"

#ifdef _WIN32
#include <share.h>
#include <windows.h>
#else
#include <sys/stat.h>
#endif

std::string PathText(const std::filesystem::path& path) {
#ifdef _WIN32
  // path::u8string() throws on a lone surrogate; the system's conversion
  // replaces it.
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
#else
  return path.native();
#endif
}

bool PathExists(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  // A path that cannot be looked at (a folder on the way without access)
  // is not known to be free either.
  return status.type() != std::filesystem::file_type::not_found;
}

CInputFile::~CInputFile() {
  if (file) std::fclose(file);
}

bool CInputFile::Open(const std::filesystem::path& path) {
#ifdef _WIN32
  file = _wfsopen(path.c_str(), L"rb", _SH_DENYNO);
#else
  file = std::fopen(path.c_str(), "rb");
#endif
  if (!file) return false;
  if (!buffer) buffer.reset(new char[kBufferSize]);
  return true;
}

bool CInputFile::Fill() {
  if (!file || failed) return false;
  pos = 0;
  end = std::fread(buffer.get(), 1, kBufferSize, file);
  if (end == 0 && std::ferror(file)) failed = true;
  return end > 0;
}


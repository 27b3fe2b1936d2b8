// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/file_errors.h"

#include <utility>

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#include <string>
#else
#include <cerrno>
#include <cstring>
#endif

// Turns system error codes into the catalogue errors that callers hand up. ErrorOf has a version
// for each platform, and both fold several codes into one message number, so that the same trouble
// reads alike on either. A code without a case becomes SystemWriteError, with SystemText's wording
// as its one argument. Line number and path stay empty, for a caller that knows them to set.
Error FileError(int message, std::vector<std::string> args) { return Error{message, 0, 0, {}, std::move(args)}; }

namespace {

// The system's reason for an error without a catalogue text of its own.
#ifdef _WIN32
std::string SystemText(int code) {
  wchar_t* text = nullptr;
  const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  // US English is asked for first; where the system lacks it the call returns 0, and the second
  // call, with language 0, leaves the choice of language to the system.
  DWORD length = FormatMessageW(flags, nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0)
    length = FormatMessageW(flags, nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0,
                            nullptr);
  // The text is copied before LocalFree releases the buffer FormatMessageW allocated. If both
  // calls failed, code 99999 would read "Error 99999".
  std::wstring wide = length > 0 ? std::wstring(text, length) : std::wstring(L"Error ") + std::to_wstring(code);
  if (text) LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ')) wide.pop_back();
  return std::filesystem::path(wide).u8string();
}

#else
std::string SystemText(int code) { return std::strerror(code); }
#endif

}  // namespace

#ifdef _WIN32

Error ErrorOf(int code) {
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileError(Message::OutputDiskFull);
    case ERROR_FILE_TOO_LARGE:
      return FileError(Message::OutputTooLarge);
    case ERROR_ACCESS_DENIED:
      return FileError(Message::OutputAccessDenied);
    case ERROR_WRITE_PROTECT:
      return FileError(Message::ReadOnlyFileSystem);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_DIRECTORY:
      return FileError(Message::OutputNoFolder);
    case ERROR_CANT_RESOLVE_FILENAME:
      return FileError(Message::LinkLoop);
    case ERROR_FILENAME_EXCED_RANGE:
      return FileError(Message::OutputNameTooLong);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileError(Message::OutputInUse);
    default:
      return FileError(Message::SystemWriteError, {SystemText(code)});
  }
}

// Call this straight after the call that failed: a later Windows call may overwrite the thread's
// error code.
Error LastError() { return ErrorOf(static_cast<int>(GetLastError())); }

#else

Error ErrorOf(int code) {
  switch (code) {
    case ENOSPC:
    case EDQUOT:
      return FileError(Message::OutputDiskFull);
    case EFBIG:
      return FileError(Message::OutputTooLarge);
    case EACCES:
    case EPERM:
      return FileError(Message::OutputAccessDenied);
    case EROFS:
      return FileError(Message::ReadOnlyFileSystem);
    // Walk in path_walk.cc passes ENOTDIR too, when a name on the way exists but is not a folder.
    case ENOENT:
    case ENOTDIR:
      return FileError(Message::OutputNoFolder);
    case EISDIR:
      return FileError(Message::OutputIsFolder);
    case ELOOP:
      return FileError(Message::LinkLoop);
    case ENAMETOOLONG:
      return FileError(Message::OutputNameTooLong);
    case ETXTBSY:
    case EBUSY:
      return FileError(Message::OutputInUse);
    default:
      return FileError(Message::SystemWriteError, {SystemText(code)});
  }
}

#endif

// SPDX-License-Identifier: GPL-3.0-or-later
// A library for LD_PRELOAD that makes one call on the program's new output
// files fail, to test that every failure is reported and loses nothing.
//
//   VELMARO_FAULT=CALL:N:ERROR velmaro ...
//
// fails the Nth call of CALL (open, write, fsync, close or rename) that
// concerns a new output file (one whose name holds ".tmp-", or one opened
// without a name, O_TMPFILE), with ERROR (EIO or ENOSPC); giving an
// unnamed file its name (linkat) counts as its rename. Every other call
// goes through unchanged.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

struct Fault {
  char call[16] = "";
  long nth = 0;
  int error = EIO;
  long seen = 0;
};

Fault& TheFault() {
  static Fault fault = [] {
    Fault f;
    const char* text = std::getenv("VELMARO_FAULT");
    if (!text) return f;
    char error[16] = "";
    if (std::sscanf(text, "%15[a-z]:%ld:%15s", f.call, &f.nth, error) != 3) f.call[0] = 0;
    f.error = std::strcmp(error, "ENOSPC") == 0 ? ENOSPC : EIO;
    return f;
  }();
  return fault;
}

std::set<int>& Watched() {
  static std::set<int> fds;
  return fds;
}

bool IsNewOutput(const char* path) { return path && std::strstr(path, ".tmp-") != nullptr; }

// Whether this call is the one that fails; sets errno when it is.
bool Fails(const char* call) {
  Fault& fault = TheFault();
  if (std::strcmp(fault.call, call) != 0) return false;
  if (++fault.seen != fault.nth) return false;
  errno = fault.error;
  return true;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int OpenWatched(const char* name, int dirfd, const char* path, int flags, mode_t mode) {
#ifdef O_TMPFILE
  const bool output = IsNewOutput(path) || (flags & O_TMPFILE) == O_TMPFILE;
#else
  const bool output = IsNewOutput(path);
#endif
  if (output && Fails("open")) return -1;
  int fd;
  if (dirfd == AT_FDCWD && std::strcmp(name, "openat") != 0) {
    using Open = int (*)(const char*, int, ...);
    fd = Next<Open>(name)(path, flags, mode);
  } else {
    using OpenAt = int (*)(int, const char*, int, ...);
    fd = Next<OpenAt>("openat")(dirfd, path, flags, mode);
  }
  if (fd >= 0 && output) Watched().insert(fd);
  return fd;
}

// Whether open's third argument, the mode, is there.
bool TakesMode(int flags) {
#ifdef O_TMPFILE
  if ((flags & O_TMPFILE) == O_TMPFILE) return true;
#endif
  return (flags & O_CREAT) != 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = TakesMode(flags) ? static_cast<mode_t>(va_arg(args, int)) : 0;
  va_end(args);
  return OpenWatched("open", AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = TakesMode(flags) ? static_cast<mode_t>(va_arg(args, int)) : 0;
  va_end(args);
  return OpenWatched("open64", AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = TakesMode(flags) ? static_cast<mode_t>(va_arg(args, int)) : 0;
  va_end(args);
  return OpenWatched("openat", dirfd, path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
  if (Watched().count(fd) && Fails("write")) return -1;
  using Write = ssize_t (*)(int, const void*, size_t);
  return Next<Write>("write")(fd, data, size);
}

int fsync(int fd) {
  if (Watched().count(fd) && Fails("fsync")) return -1;
  using Fsync = int (*)(int);
  return Next<Fsync>("fsync")(fd);
}

int close(int fd) {
  const bool watched = Watched().erase(fd) > 0;
  using Close = int (*)(int);
  const int result = Next<Close>("close")(fd);
  // A failed close has closed the file all the same, as on Linux.
  if (watched && Fails("close")) return -1;
  return result;
}

int rename(const char* from, const char* to) {
  if (IsNewOutput(from) && Fails("rename")) return -1;
  using Rename = int (*)(const char*, const char*);
  return Next<Rename>("rename")(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  if (from && std::strncmp(from, "/proc/self/fd/", 14) == 0 && Fails("rename")) return -1;
  using LinkAt = int (*)(int, const char*, int, const char*, int);
  return Next<LinkAt>("linkat")(fromDir, from, toDir, to, flags);
}

}  // extern "C"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/scratch.h"

#include <cstdlib>
#include <iterator>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <signal.h>
#include <unistd.h>

#include <cstring>
#endif

namespace {

#ifndef _WIN32

// What the handler removes, kept where a signal handler may read it: no
// allocation, no locks. One scratch folder exists at a time (no threads).
char signalFile[4096], signalFolder[4096];
volatile sig_atomic_t signalArmed = 0;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[std::size(kSignals)];
bool installed[std::size(kSignals)];

// Only async-signal-safe calls: unlink, rmdir, raise. The handler was
// reset to the default action on entry (SA_RESETHAND), and the signal
// raised again, blocked until the handler returns, then ends the process
// as it would have without the handler.
extern "C" void RemoveScratchOnSignal(int number) {
  if (signalArmed) {
    unlink(signalFile);
    rmdir(signalFolder);
  }
  raise(number);
}

bool CopyPath(char (&buffer)[4096], const std::filesystem::path& path) {
  const std::string& text = path.native();
  if (text.size() >= sizeof buffer) return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

void Arm(const std::filesystem::path& folder, const std::filesystem::path& file) {
  if (signalArmed || !CopyPath(signalFolder, folder) || !CopyPath(signalFile, file)) return;
  signalArmed = 1;
  struct sigaction action {};
  action.sa_handler = RemoveScratchOnSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    installed[i] = false;
    // A signal that is ignored or handled elsewhere is left as it is.
    if (sigaction(kSignals[i], nullptr, &previous[i]) != 0 || previous[i].sa_handler != SIG_DFL) continue;
    installed[i] = sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

void Disarm() {
  if (!signalArmed) return;
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (installed[i]) sigaction(kSignals[i], &previous[i], nullptr);
  }
  signalArmed = 0;
}

#endif

std::filesystem::path NewFolder() {
  const std::filesystem::path temp = TemporaryFolder();
  if (temp.empty()) return {};
#ifdef _WIN32
  static unsigned serial = 0;
  const std::string process = std::to_string(_getpid());
  std::error_code error;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path folder = temp / ("velmaro-" + process + "-" + std::to_string(++serial));
    // False, without an error, when something is there already.
    if (std::filesystem::create_directory(folder, error)) return folder;
    if (error) return {};
  }
  return {};
#else
  std::string name = (temp / "velmaro-XXXXXX").native();
  if (!mkdtemp(name.data())) return {};
  return name;
#endif
}

}  // namespace

std::filesystem::path TemporaryFolder() {
#ifdef _WIN32
  std::error_code error;
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) temp.clear();
  return temp;
#else
  for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "/tmp";
#endif
}

CScratchFolder::CScratchFolder(const char* fileName) : folder(NewFolder()) {
  if (folder.empty()) return;
  file = folder / fileName;
#ifndef _WIN32
  Arm(folder, file);
#endif
}

CScratchFolder::~CScratchFolder() {
  if (folder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
#ifndef _WIN32
  Disarm();
#endif
}

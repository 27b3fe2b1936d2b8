// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/path_walk.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "base/file_errors.h"
#include "base/files.h"

std::filesystem::path Location(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  std::filesystem::path folder = std::filesystem::weakly_canonical(absolute.parent_path(), error);
  if (error) folder = absolute.parent_path();
  return folder / absolute.filename();
}

const CFolderWalks::Walked* CFolderWalks::Find(const std::filesystem::path& folder, const std::filesystem::path& from,
                                               bool confirm) const {
  if (!last || last->folder != folder || last->from != from) return nullptr;
  if (!confirm) return &*last;
  // The folder as named, and the place the names are then written in,
  // must both still be the folder walked to.
  const std::filesystem::path named = folder.empty() ? from : (from / folder).lexically_normal();
  if (!last->id || FileIdOf(named) != last->id) return nullptr;
  if (named != last->place && FileIdOf(last->place) != last->id) return nullptr;
  return &*last;
}

void CFolderWalks::Keep(Walked walked) { last = std::move(walked); }

#ifdef _WIN32

std::optional<FileId> FileIdOf(const std::filesystem::path& path) {
  HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(file, &information) != 0;
  CloseHandle(file);
  if (!known) return std::nullopt;
  return FileId(information.dwVolumeSerialNumber,
                (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) | information.nFileIndexLow);
}

std::filesystem::path Place(const std::filesystem::path& path, const std::filesystem::path& /*working*/,
                            CFolderWalks* /*pass*/, CFolderWalks& /*folders*/) {
  std::error_code error;
  std::filesystem::path place = std::filesystem::weakly_canonical(path, error);
  return error ? Location(path) : place;
}

#else

std::optional<FileId> FileIdOf(const std::filesystem::path& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileId(status.st_dev, status.st_ino);
}

namespace {

// A link in a folder that anyone may write to and only owners may delete
// from (a shared temporary folder) is followed only when it belongs to this
// process's user or to the folder's owner, as the kernel's protected-links
// rule has it: anyone else could have put it there to lead elsewhere.
bool MayFollow(const std::filesystem::path& folder, const struct stat& linkStatus) {
  struct stat folderStatus;
  if (stat(folder.c_str(), &folderStatus) != 0) return false;
  const bool shared = (folderStatus.st_mode & S_ISVTX) != 0 && (folderStatus.st_mode & S_IWOTH) != 0;
  return !shared || linkStatus.st_uid == geteuid() || linkStatus.st_uid == folderStatus.st_uid;
}

// Walks names (the next one last) from the folder at, which has no links,
// one name at a time: every link on the way, a folder's as well as the
// last name's, is followed under the rule of MayFollow, and the place of
// each goes to passed. A last name that is not there is where a new file
// goes, unless the names lead to a folder (toFolder), which must be there.
// found tells whether anything is there, and status what.
std::optional<Error> Walk(std::vector<std::filesystem::path>& names, bool toFolder, std::filesystem::path& at,
                          std::vector<std::filesystem::path>& passed, struct stat& status, bool& found) {
  found = false;
  std::error_code error;
  for (int links = 0; !names.empty();) {
    const std::filesystem::path name = names.back();
    names.pop_back();
    if (name.empty() || name == ".") continue;
    // The folder walked so far has no links: its parent is the real one.
    if (name == "..") {
      at = at.parent_path();
      continue;
    }
    const std::filesystem::path next = at / name;
    if (lstat(next.c_str(), &status) != 0) {
      if (errno == ENOENT && names.empty() && !toFolder) {
        at = next;
        break;
      }
      return ErrorOf(errno);
    }
    if (S_ISLNK(status.st_mode)) {
      if (++links > 40) return FileError(Message::LinkLoop);
      if (!MayFollow(at, status)) return FileError(Message::StrangersLink, {PathText(next)});
      passed.push_back(next);
      const std::filesystem::path leads = std::filesystem::read_symlink(next, error);
      if (error) return ErrorOf(error.value());
      if (leads.is_absolute()) at = leads.root_path();
      const std::filesystem::path relative = leads.relative_path();
      const std::vector<std::filesystem::path> more(relative.begin(), relative.end());
      names.insert(names.end(), more.rbegin(), more.rend());
      continue;
    }
    if ((!names.empty() || toFolder) && !S_ISDIR(status.st_mode)) return ErrorOf(ENOTDIR);
    at = next;
    found = names.empty();
  }
  return std::nullopt;
}

std::vector<std::filesystem::path> NamesToWalk(const std::filesystem::path& path) {
  const std::filesystem::path walked = path.relative_path();
  std::vector<std::filesystem::path> names(walked.begin(), walked.end());
  std::reverse(names.begin(), names.end());
  return names;
}

// The walk of folder from at: the run's own when it has walked there, the
// batch's while that still leads to the same folder, or a new one, which
// both keep.
std::optional<Error> WalkFolder(const std::filesystem::path& folder, std::filesystem::path& at,
                                CFolderWalks* run, CFolderWalks& batch,
                                std::vector<std::filesystem::path>& passed) {
  const CFolderWalks::Walked* walked = run ? run->Find(folder, at, false) : nullptr;
  if (!walked) walked = batch.Find(folder, at, true);
  if (walked) {
    at = walked->place;
    passed = walked->passed;
    if (run && !run->Find(folder, walked->from, false)) run->Keep(*walked);
    return std::nullopt;
  }
  CFolderWalks::Walked fresh{folder, at, {}, {}, {}};
  std::vector<std::filesystem::path> names = NamesToWalk(folder);
  struct stat status;
  bool found;
  if (std::optional<Error> error = Walk(names, true, at, passed, status, found)) return error;
  fresh.place = at;
  fresh.passed = passed;
  fresh.id = FileIdOf(at);
  if (run) run->Keep(fresh);
  batch.Keep(std::move(fresh));
  return std::nullopt;
}

}  // namespace

std::optional<Error> Resolve(const std::filesystem::path& path, const std::filesystem::path& working,
                             CFolderWalks* run, CFolderWalks& batch, std::filesystem::path& resolved,
                             std::vector<std::filesystem::path>& passed, struct stat& status, bool& found) {
  std::error_code error;
  std::filesystem::path at = path.is_absolute() ? path.root_path()
                             : working.empty()  ? std::filesystem::current_path(error)
                                                : working;
  if (error) return ErrorOf(error.value());
  const std::filesystem::path name = path.filename();
  std::vector<std::filesystem::path> names;
  if (name.empty() || name == "." || name == "..") {
    names = NamesToWalk(path);
  } else {
    if (std::optional<Error> error = WalkFolder(path.parent_path(), at, run, batch, passed)) return error;
    names = {name};
  }
  if (std::optional<Error> error = Walk(names, false, at, passed, status, found)) return error;
  resolved = at;
  return std::nullopt;
}


std::filesystem::path Place(const std::filesystem::path& path, const std::filesystem::path& working,
                            CFolderWalks* pass, CFolderWalks& folders) {
  std::filesystem::path place;
  std::vector<std::filesystem::path> passed;
  struct stat status;
  bool found;
  return Resolve(path, working, pass, folders, place, passed, status, found) ? Location(path) : place;
}

#endif

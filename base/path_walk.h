// SPDX-License-Identifier: GPL-3.0-or-later
// Where paths lead: the file a path names, the folder and name where a
// name stands, and the walk that follows every link on the way one name at
// a time, under the rule for links in shared folders.
#ifndef VELMARO_BASE_PATH_WALK_H
#define VELMARO_BASE_PATH_WALK_H

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "base/error.h"

#ifndef _WIN32
struct stat;
#endif

// Which file a path leads to, on its file system.
using FileId = std::pair<unsigned long long, unsigned long long>;

// Which file a path leads to now; none when nothing is there.
std::optional<FileId> FileIdOf(const std::filesystem::path& path);

// The folders that names lead through, as far as they were walked to check
// every link on the way: the last folder walked and where it led, so that
// the next name in the same folder walks only its own name. A run keeps
// its own for its outputs; the batch keeps one whose folder is taken again
// only while it is still the very folder the walk led to.
class CFolderWalks {
 public:
  struct Walked {
    std::filesystem::path folder, from;  // the folder as named, and where its walk began
    std::filesystem::path place;         // where it led, without links
    std::vector<std::filesystem::path> passed;  // the links on the way
    std::optional<FileId> id;                   // the folder itself
  };
  // The last walk when it was of folder from from; with confirm, only
  // while folder still leads to the folder it led to.
  const Walked* Find(const std::filesystem::path& folder, const std::filesystem::path& from, bool confirm) const;
  void Keep(Walked walked);

 private:
  std::optional<Walked> last;
};

// Where a name stands: its folder as the file system resolves it, and the
// name itself, not followed when it is a link.
std::filesystem::path Location(const std::filesystem::path& path);

// The file a path resolves to, every link on the way followed, a relative
// one from the working folder given; its folder's walk is taken from pass
// (kept for a while in which nothing changes) or, while it is still the
// same folder, from folders, and kept in both.
std::filesystem::path Place(const std::filesystem::path& path, const std::filesystem::path& working,
                            CFolderWalks* pass, CFolderWalks& folders);

#ifndef _WIN32
// Where path leads, walked from the root, or from the working folder (the
// current one when none is given), which the system names without links:
// its folder as run (a run's own walks) or batch (the last walk of the
// batch, while it is the same folder) have it or as walked anew, then its
// name. Every link on the way follows the rule for shared folders, and the
// place of each goes to passed; a last name that is not there is where a
// new file goes. found tells whether anything is there, and status what.
std::optional<Error> Resolve(const std::filesystem::path& path, const std::filesystem::path& working,
                             CFolderWalks* run, CFolderWalks& batch, std::filesystem::path& resolved,
                             std::vector<std::filesystem::path>& passed, struct stat& status, bool& found);
#endif

#endif

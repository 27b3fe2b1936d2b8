// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/run_files.h"

#include <algorithm>

#include "base/file_errors.h"
#include "base/files.h"

CInputFiles::CInputFiles(NameOf nameOf, size_t count) : nameOf(std::move(nameOf)), count(count) {
  std::error_code error;
  workingFolder = std::filesystem::current_path(error);
}

CInputFiles::CInputFiles(std::vector<std::filesystem::path> paths)
    : CInputFiles([this](size_t i) { return own[i]; }, paths.size()) {
  own = std::move(paths);
}

std::basic_string_view<CInputFiles::PlaceText::value_type> CInputFiles::PlaceOf(const Span& span) const {
  return std::basic_string_view<PlaceText::value_type>(placeTexts).substr(span.begin, span.length);
}

void CInputFiles::KnowPlaces() const {
  if (placesKnown) return;
  // One pass, in which a folder walked once stands for the inputs after.
  CFolderWalks pass;
  for (size_t i = 0; i < count; ++i) {
    const PlaceText place = Place(nameOf(i), workingFolder, &pass, folders).native();
    places.push_back({placeTexts.size(), place.size(), i});
    placeTexts += place;
  }
  std::sort(places.begin(), places.end(), [&](const Span& a, const Span& b) {
    const auto first = PlaceOf(a), second = PlaceOf(b);
    return first != second ? first < second : a.input < b.input;
  });
  placesKnown = true;
}

std::optional<std::string> CInputFiles::Find(const std::filesystem::path& place, bool sameFile) const {
  KnowPlaces();
  const std::basic_string_view<PlaceText::value_type> wanted(place.native());
  const auto at = std::lower_bound(places.begin(), places.end(), wanted,
                                   [&](const Span& span, const auto& text) { return PlaceOf(span) < text; });
  if (at != places.end() && PlaceOf(*at) == wanted) return PathText(nameOf(at->input));
  if (!sameFile) return std::nullopt;
  const std::optional<FileId> id = FileIdOf(place);
  if (!id) return std::nullopt;
  if (!idsKnown) {
    for (size_t i = 0; i < count; ++i)
      if (const std::optional<FileId> input = FileIdOf(nameOf(i))) ids.emplace_back(*input, i);
    std::sort(ids.begin(), ids.end());
    idsKnown = true;
  }
  const auto same = std::lower_bound(ids.begin(), ids.end(), std::make_pair(*id, size_t(0)));
  if (same != ids.end() && same->first == *id) return PathText(nameOf(same->second));
  return std::nullopt;
}

const CRunFiles* CRunFiles::current = nullptr;

CRunFiles::CRunFiles(const CInputFiles& inputs, const std::vector<std::filesystem::path>& outputs,
                     bool replaceAppeared)
    : previous(current), inputs(inputs), outputs(outputs), replaceAppeared(replaceAppeared) {
  current = this;
}

CRunFiles::~CRunFiles() { current = previous; }

std::optional<Error> CRunFiles::Check(const std::filesystem::path& output, const std::filesystem::path& resolved,
                                      const std::vector<std::filesystem::path>& passed, bool exists) const {
  // A name that is not a link is replaced as a name: the file it held,
  // whatever other names it has, stays as it was, unless an input is a
  // link that leads to it. Through a link, the file itself is compared,
  // which finds it by whatever path. The Windows build follows no link of
  // its own (see Begin), but an input may still lead to the file.
#ifdef _WIN32
  const bool sameFile = true;
#else
  const bool sameFile = !passed.empty();
#endif
  if (exists)
    if (std::optional<std::string> input = inputs.Find(resolved, sameFile))
      return FileError(Message::OutputIsInput, {std::move(*input)});
  // Another output's name anywhere on the way.
  // A name that is not a link leads nowhere else.
  if (passed.empty()) return std::nullopt;
  const std::filesystem::path own = Location(output);
  for (const auto& other : outputs) {
    const std::filesystem::path place = Location(other);
    if (place == own) continue;
    bool onTheWay = resolved == place;
    for (const auto& link : passed) onTheWay = onTheWay || link == place;
    if (onTheWay) return FileError(Message::OutputIsOtherOutput, {PathText(other)});
  }
  return std::nullopt;
}


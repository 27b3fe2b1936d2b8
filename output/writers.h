// SPDX-License-Identifier: GPL-3.0-or-later
// The two exchange formats of the element chain: the axes file and the
// Geopak exchange file.
#ifndef VELMARO_OUTPUT_WRITERS_H
#define VELMARO_OUTPUT_WRITERS_H

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/error.h"
#include "model/records.h"
#include "model/stationing.h"

// Each writes the chain to path (created, or replaced when it exists), or
// says why nothing could be written or the file is not whole: an empty
// chain (NoElements), a file that cannot be opened, a failed write or
// close, memory running out (OutOfMemory; the old file stays). The
// stations run on from the start station of numbering (the axes file's
// with its prefix); neither format has a place for a station equation, so
// they keep the continuous numbering from the start.
std::optional<Error> WriteAxes(const ElementList& elements, const std::filesystem::path& path,
                               const CStationing& numbering = CStationing());
std::optional<Error> WriteGeopak(const ElementList& elements, const std::filesystem::path& path,
                                 const CStationing& numbering = CStationing());

// Writes a whole text to path in the same way: WriteText turns each line
// feed into CR LF, WriteBytes writes the bytes as they stand.
std::optional<Error> WriteText(const std::filesystem::path& path, std::string_view text);
std::optional<Error> WriteBytes(const std::filesystem::path& path, std::string_view bytes);

#endif

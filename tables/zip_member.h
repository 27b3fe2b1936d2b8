// SPDX-License-Identifier: GPL-3.0-or-later
// One member of a zip archive changed in place, for what a library that
// writes the archive cannot be told.
#ifndef VELMARO_TABLES_ZIP_MEMBER_H
#define VELMARO_TABLES_ZIP_MEMBER_H

#include <functional>
#include <string>
#include <string_view>

// Replaces the text of the deflated member `name` of the archive in zip by
// edit(text), deflated again, with its checksum, its sizes and the offsets
// after it made to match. The archive is one as libxlsxwriter writes it:
// no zip64, no data descriptors. False, with zip unchanged, when it is not
// of that kind or has no such member.
bool EditZipMember(std::string& zip, std::string_view name, const std::function<std::string(std::string)>& edit);

#endif

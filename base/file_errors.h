// SPDX-License-Identifier: GPL-3.0-or-later
// The errors of the file layer: a catalogue text of its own, or the one
// that a system error code stands for, with the system's reason where the
// catalogue has none.
#ifndef VELMARO_BASE_FILE_ERRORS_H
#define VELMARO_BASE_FILE_ERRORS_H

#include <string>
#include <vector>

#include "base/error.h"

Error FileError(int message, std::vector<std::string> args = {});

// The error that a system error code (errno; GetLastError on Windows)
// stands for.
Error ErrorOf(int code);

#ifdef _WIN32
// The error of the last Windows call that failed.
Error LastError();
#endif

#endif

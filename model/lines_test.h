// SPDX-License-Identifier: GPL-3.0-or-later
// What a reader of an input gives in a test: its records, its error and
// the number of the input's lines, from a text or a file.
#ifndef VELMARO_MODEL_LINES_TEST_H
#define VELMARO_MODEL_LINES_TEST_H

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/error.h"
#include "base/files.h"
#include "model/lines.h"
#include "tests/test_support.h"

template <typename Record>
struct Read {
  std::vector<Record> records;
  std::optional<Error> error;
  std::int64_t lineCount = 0;
};

template <typename Record>
using Reader = std::optional<Error> (*)(CLineReader&, std::vector<Record>&);

template <typename Record>
Read<Record> ReadFrom(Reader<Record> reader, CLineReader&& lines) {
  Read<Record> read;
  read.error = reader(lines, read.records);
  read.lineCount = lines.LineNumber();
  return read;
}

// Reads the file at path, which holds bytes, and checks that the bytes
// read as text give the same: the same error, line count, and records
// (same(a, b) for each pair). Returns what the file gives.
template <typename Record, typename Same>
Read<Record> ReadFileAsText(Reader<Record> reader, const std::filesystem::path& path,
                            const std::string& bytes, Same same) {
  const Read<Record> file = ReadFrom(reader, CLineReader(path));
  const Read<Record> text = ReadFrom(reader, CLineReader(bytes, PathText(path)));
  EXPECT_EQ(Describe(file.error), Describe(text.error));
  EXPECT_EQ(file.lineCount, text.lineCount);
  EXPECT_EQ(file.records.size(), text.records.size());
  for (size_t i = 0; i < file.records.size() && i < text.records.size(); ++i)
    EXPECT_TRUE(same(file.records[i], text.records[i])) << "record " << i;
  return file;
}

#endif

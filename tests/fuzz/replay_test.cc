// SPDX-License-Identifier: GPL-3.0-or-later
// Replays the fuzzing seeds and every input the fuzzer ever broke a rule
// with through the same checks the harness makes.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plan/drawing.h"
#include "tables/curve_table.h"
#include "tables/station_table.h"
#include "tables/workbook.h"
#include "tests/fixtures.h"
#include "tests/fuzz/output_checks.h"
#include "tests/fuzz/pipeline_check.h"
#include "tests/test_support.h"

namespace {

// Proves that the fuzz checks notice faults, then runs the stored inputs through them. The first
// two tests give CheckWorkbook and CheckDrawing sound bytes, for which they must return an empty
// string, and damaged bytes, for which they must return some text. The last test hands the files
// of two folders beside this source to CheckPipeline, where an empty string again means that the
// rules held.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().filename() != "README") files.push_back(entry.path());
  return files;
}

// Appends the lowest bytes of value, least significant first: 0x04034b50 with size 4 gives 50 4B
// 03 04. A size above 4 would shift by 32 bits or more, which is undefined.
void PutLittle(std::string& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
}

// A zip archive of stored (unpacked) parts, as the workbook's reader
// expects them: local headers, the central directory, its end record.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& parts) {
  // The directory is gathered aside while the parts are written, because it has to follow the last
  // of them.
  std::string bytes, directory;
  for (const auto& [name, content] : parts) {
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
    // Taken before the local header is appended, so it is the position the directory entry must
    // point to.
    const auto offset = static_cast<std::uint32_t>(bytes.size());
    const auto size = static_cast<std::uint32_t>(content.size());
    PutLittle(bytes, 0x04034b50, 4);
    for (std::uint32_t field : {20u, 0u, 0u, 0u, 0u}) PutLittle(bytes, field, 2);  // version, flags, method, time, date
    // Packed and unpacked size are the same number, as a stored part is not compressed.
    for (std::uint32_t field : {crc, size, size}) PutLittle(bytes, field, 4);
    PutLittle(bytes, static_cast<std::uint32_t>(name.size()), 2);
    PutLittle(bytes, 0, 2);
    bytes += name + content;
    PutLittle(directory, 0x02014b50, 4);
    for (std::uint32_t field : {20u, 20u, 0u, 0u, 0u, 0u}) PutLittle(directory, field, 2);
    for (std::uint32_t field : {crc, size, size}) PutLittle(directory, field, 4);
    PutLittle(directory, static_cast<std::uint32_t>(name.size()), 2);
    for (std::uint32_t field : {0u, 0u, 0u, 0u}) PutLittle(directory, field, 2);  // extra, comment, disk, attributes
    PutLittle(directory, 0, 4);
    PutLittle(directory, offset, 4);
    directory += name;
  }
  // Read before the directory is appended: the end record needs the place where the directory
  // begins.
  const auto start = static_cast<std::uint32_t>(bytes.size());
  bytes += directory;
  PutLittle(bytes, 0x06054b50, 4);
  for (std::uint32_t field : {0u, 0u}) PutLittle(bytes, field, 2);
  // The number of entries on this disk, then in the whole archive.
  for (int i = 0; i < 2; ++i) PutLittle(bytes, static_cast<std::uint32_t>(parts.size()), 2);
  PutLittle(bytes, static_cast<std::uint32_t>(directory.size()), 4);
  PutLittle(bytes, start, 4);
  // A comment length of zero, which makes the end record 22 bytes long.
  PutLittle(bytes, 0, 2);
  return bytes;
}

// Expects bare LF line ends; a CR LF already in the text would become CR CR LF.
std::string WithCrLf(const std::string& text) {
  std::string result;
  for (char c : text) result += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return result;
}

// Changes the first occurrence only. A missing pattern fails the test, so a case cannot go on
// unnoticed with undamaged text.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

}  // namespace

// The checks of the workbook and the drawing find the faults they are
// for, and pass the files the program writes.
TEST(FuzzChecks, WorkbookFaults) {
  const Built built = Build(ReadBytes(ExamplePath()));
  const CurveTable table = BuildCurveTable(built.loaded, built.elements);
  const WorkbookInputs inputs{
      {CurveTableSheet(table, CatalogueWarningText), StationTableSheet(table, 20)}, "a.txt", 1700000000};
  std::string workbook;
  ASSERT_FALSE(WorkbookBytes(inputs, workbook));
  EXPECT_EQ(CheckWorkbook(workbook), "");
  // A zip end record without a comment takes 22 bytes, so cutting 30 removes all of it.
  EXPECT_NE(CheckWorkbook(workbook.substr(0, workbook.size() - 30)), "");
  std::string flipped = workbook;
  // Flips a single bit and keeps the length.
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x20);
  EXPECT_NE(CheckWorkbook(flipped), "");

  // The smallest set of parts that passes comes first, so the failures after it are due to what
  // each step changes.
  const std::string xml = "<?xml version=\"1.0\"?><a/>";
  std::vector<std::pair<std::string, std::string>> parts;
  for (const char* name : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/worksheets/sheet1.xml",
                           "xl/worksheets/sheet2.xml"})
    parts.emplace_back(name, xml);
  EXPECT_EQ(CheckWorkbook(StoredZip(parts)), "");
  // XML 1.0 does not allow the control character 1 in a text.
  parts[3].second = "<?xml version=\"1.0\"?><a>e\001.txt</a>";
  EXPECT_NE(CheckWorkbook(StoredZip(parts)), "");
  parts[3].second = "<a><v>nan</v></a>";
  EXPECT_NE(CheckWorkbook(StoredZip(parts)), "");
  parts.pop_back();
  // The first sheet is made good again, which leaves the missing second sheet as the only fault.
  parts[3].second = xml;
  EXPECT_NE(CheckWorkbook(StoredZip(parts)), "");
}

TEST(FuzzChecks, DrawingFaults) {
  const Built built = Build(ReadBytes(ExamplePath()));
  const CurveTable table = BuildCurveTable(built.loaded, built.elements);
  const std::string drawing = WithCrLf(DrawingDxf(table, 1700000000).dxf);
  std::vector<std::string> layers;
  for (const DrawingLayer& layer : kDrawingLayers) layers.emplace_back(layer.gbk);
  EXPECT_EQ(CheckDrawing(drawing, layers), "");
  const std::string centre(kDrawingLayers[0].gbk);
  const std::string entities = "  2\r\nENTITIES\r\n";
  // The faults go in behind this heading, and the part before it stays as it was. Without the
  // heading, substr would throw.
  const std::string afterEntities = drawing.substr(drawing.find(entities));
  const std::string head = drawing.substr(0, drawing.find(entities));
  // In order: an entity on layer 0, an entity without its layer, a coordinate of nan, the last
  // five bytes cut off, and one line end without its CR.
  for (const std::string& faulty :
       {head + Replaced(afterEntities, "  8\r\n" + centre + "\r\n", "  8\r\n0\r\n"),
        head + Replaced(afterEntities, "  8\r\n" + centre + "\r\n", ""),
        head + Replaced(afterEntities, " 10\r\n", " 10\r\nnan\r\n 10\r\n"),
        drawing.substr(0, drawing.size() - 5), Replaced(drawing, "\r\n", "\n")})
    EXPECT_NE(CheckDrawing(faulty, layers), "");
}

TEST(FuzzReplay, SeedsAndRegressionsKeepTheRunRules) {
  // The path comes from compile time, so the source tree must still be there when the test runs.
  const std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("velmaro-replay-" + std::to_string(getpid()));
  std::filesystem::create_directories(work);
  size_t replayed = 0;
  for (const char* folder : {"seeds", "regressions"}) {
    for (const auto& file : FilesIn(here / folder)) {
      EXPECT_EQ(CheckPipeline(ReadBytes(file), work), "") << file;
      ++replayed;
    }
  }
  std::filesystem::remove_all(work);
  // With both folders empty the loop would check nothing and still pass.
  EXPECT_GT(replayed, 0u);
}

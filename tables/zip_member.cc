// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/zip_member.h"

#include <zlib.h>

#include <cstdint>
#include <optional>

namespace {

// Record signatures and the offsets of their fields (APPNOTE.TXT, 4.3).
constexpr std::uint32_t kLocalHeader = 0x04034b50, kCentralHeader = 0x02014b50, kEnd = 0x06054b50;
// The fixed parts alone: a record's name, extra field and comment follow it, and their lengths are
// added wherever a record is stepped over.
constexpr size_t kLocalSize = 30, kCentralSize = 46, kEndSize = 22;

// Least significant byte first, so the loop starts at the last one: 50 4B 05 06 reads as
// 0x06054b50. There is no bounds check here; the caller sees to it that at + width lies within
// bytes.
std::uint32_t Read(const std::string& bytes, size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

void Write32(std::string& bytes, size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::optional<size_t> EndRecord(const std::string& zip) {
  if (zip.size() < kEndSize) return std::nullopt;
  // Searched from the back, since an archive comment may follow the record. The condition tests at
  // before lowering it, so offset 0 is still tried and the unsigned counter ends the loop there:
  // with 22 bytes, at starts at 1 and only 0 is read.
  for (size_t at = zip.size() - kEndSize + 1; at-- > 0;) {
    if (Read(zip, at, 4) == kEnd) return at;
  }
  return std::nullopt;
}

// The negative window bits mean raw deflate data without a zlib header. The size must be exact:
// text that ends short of it or needs more room gives nullopt.
std::optional<std::string> Inflated(std::string_view data, size_t size) {
  std::string text(size, '\0');
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(text.data());
  stream.avail_out = static_cast<uInt>(text.size());
  const int result = inflate(&stream, Z_FINISH);
  const bool whole = result == Z_STREAM_END && stream.total_out == size;
  inflateEnd(&stream);
  if (!whole) return std::nullopt;
  return text;
}

// Deflated as minizip deflates a member: raw, at the default level.
std::optional<std::string> Deflated(const std::string& text) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return std::nullopt;
  // Room for the worst case, so that a single deflate call with Z_FINISH can end the stream; the
  // unused tail is cut off below.
  std::string data(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(data.data());
  stream.avail_out = static_cast<uInt>(data.size());
  const int result = deflate(&stream, Z_FINISH);
  data.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return std::nullopt;
  return data;
}

std::uint32_t Checksum(const std::string& text) {
  return static_cast<std::uint32_t>(
      crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

}  // namespace

bool EditZipMember(std::string& zip, std::string_view name, const std::function<std::string(std::string)>& edit) {
  const std::optional<size_t> end = EndRecord(zip);
  if (!end) return false;
  const size_t count = Read(zip, *end + 10, 2), directory = Read(zip, *end + 16, 4);
  // The member's central record: its local header and its data.
  size_t record = directory, found = 0, local = 0;
  bool seen = false;
  for (size_t i = 0; i < count; ++i) {
    if (record + kCentralSize > *end || Read(zip, record, 4) != kCentralHeader) return false;
    const size_t nameLength = Read(zip, record + 28, 2);
    // The walk goes on after a match, so of several members with the same name the last one is
    // taken.
    if (std::string_view(zip).substr(record + kCentralSize, nameLength) == name) {
      seen = true;
      found = record;
      local = Read(zip, record + 42, 4);
    }
    record += kCentralSize + nameLength + Read(zip, record + 30, 2) + Read(zip, record + 32, 2);
  }
  // Flag 0x8 marks sizes and checksum kept in a descriptor behind the data, which the rewriting
  // below does not update.
  if (!seen || (Read(zip, found + 8, 2) & 0x8) != 0 || Read(zip, found + 10, 2) != Z_DEFLATED) return false;
  if (local + kLocalSize > directory || Read(zip, local, 4) != kLocalHeader) return false;
  // The local header's own lengths are used, as its extra field may differ from the central one.
  const size_t start = local + kLocalSize + Read(zip, local + 26, 2) + Read(zip, local + 28, 2);
  const size_t packed = Read(zip, found + 20, 4);
  if (start + packed > directory) return false;
  const std::optional<std::string> text = Inflated(std::string_view(zip).substr(start, packed), Read(zip, found + 24, 4));
  if (!text || Checksum(*text) != Read(zip, found + 16, 4)) return false;
  const std::string edited = edit(*text);
  const std::optional<std::string> data = Deflated(edited);
  if (!data) return false;

  std::string out = zip.substr(0, start) + *data + zip.substr(start + packed);
  const std::uint32_t crc = Checksum(edited), size = static_cast<std::uint32_t>(edited.size());
  const auto newPacked = static_cast<std::uint32_t>(data->size());
  // Only what lies behind the member's local header moves. With local 100, packed 50 and 70 new
  // bytes, a directory at 400 goes to 420, while 100 stays. Adding before subtracting keeps the
  // unsigned value from wrapping when the data shrinks.
  const auto shift = [&](size_t offset) { return offset > local ? offset + data->size() - packed : offset; };
  Write32(out, local + 14, crc);
  Write32(out, local + 18, newPacked);
  Write32(out, local + 22, size);
  // The central records, now after the new data.
  record = shift(directory);
  for (size_t i = 0; i < count; ++i) {
    if (record == shift(found)) {
      Write32(out, record + 16, crc);
      Write32(out, record + 20, newPacked);
      Write32(out, record + 24, size);
    }
    // The record was copied with its old offset, so it is shifted exactly once.
    Write32(out, record + 42, static_cast<std::uint32_t>(shift(Read(out, record + 42, 4))));
    record += kCentralSize + Read(out, record + 28, 2) + Read(out, record + 30, 2) + Read(out, record + 32, 2);
  }
  // The directory's size and count stay as they are, because no record changes its length.
  Write32(out, shift(*end) + 16, static_cast<std::uint32_t>(shift(directory)));
  zip = std::move(out);
  return true;
}

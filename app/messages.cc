// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messages.h"

#include "base/files.h"

namespace {

// Turns message numbers, errors and warnings into the text the user sees, and passes it to the
// window's boxes. ErrorText and WarningText fetch their text through the window's LoadText, so a
// window that overrides it supplies its own wording, and then fill in the placeholders from the
// error or warning. The catalogue is a constant table: messages.inc is included with
// VELMARO_MESSAGE defined so that each entry becomes a row.
const CatalogueEntry kCatalogue[] = {
#define VELMARO_MESSAGE(id, text) {id, text},
#include "app/messages.inc"
#undef VELMARO_MESSAGE
};

// Length in bytes of the first n characters of UTF-8 text.
size_t Utf8Prefix(std::string_view text, size_t n) {
  // Steps over one lead byte and then its continuation bytes (10xxxxxx), so pos always ends
  // between characters: for "线a" and n = 1 it stops at 3. Text shorter than n characters gives its
  // whole size.
  size_t pos = 0;
  while (pos < text.size() && n > 0) {
    ++pos;
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
    --n;
  }
  return pos;
}

// The text with each "%s" replaced by the next of args, in order; a "%s"
// beyond the last argument is left out.
std::string WithArgs(std::string_view text, const std::vector<std::string>& args) {
  std::string out;
  size_t next = 0, from = 0;
  for (size_t at = text.find("%s"); at != std::string_view::npos; at = text.find("%s", from)) {
    out.append(text.substr(from, at - from));
    if (next < args.size()) out += args[next++];
    // The search goes on in text, not in out, so a "%s" inside an argument is copied as it stands.
    // "a %s b %s" with the one argument "x" gives "a x b ".
    from = at + 2;
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace

const CatalogueEntry* CatalogueBegin() { return std::begin(kCatalogue); }
const CatalogueEntry* CatalogueEnd() { return std::end(kCatalogue); }

std::string CatalogueText(int id) {
  for (const CatalogueEntry& entry : kCatalogue)
    if (entry.id == id) return entry.text;
  return std::string();
}

std::string ErrorCaption(const CMainWindow& window) {
  std::string title = window.GetTitle();
  // Cutting at a byte count could split a character: 29 Chinese characters take 87 bytes.
  title.resize(Utf8Prefix(title, 29));
  return title;
}

std::string ErrorText(const CMainWindow& window, const Error& error) {
  const std::string text = window.LoadText(error.message);
  // The cases listed take their values from path, cause and number, in the order the text's
  // placeholders expect; any other message takes its values from args.
  switch (error.message) {
    case Message::OpenFailed:
      return Format("%s：%s", {text, error.path});
    case Message::FaultyLine:
      return Format(text, {window.LoadText(error.cause), static_cast<long long>(error.number)});
    case Message::ProfileFaultyLine:
      return Format(text, {error.path, window.LoadText(error.cause), static_cast<long long>(error.number)});
    case Message::ProfileTooFewPoints:
      return Format(text, {error.path});
    case Message::CornerWithoutSolution:
    case Message::TangentWithoutSolution:
      return Format(text, {static_cast<long long>(error.number)});
    default:
      return WithArgs(text, error.args);
  }
}

std::string WarningText(const CMainWindow& window, const Warning& warning) {
  return WithArgs(window.LoadText(warning.message), warning.args);
}

void ShowError(CMainWindow& window, const Error& error, const std::string& caption) {
  window.ShowBox(BoxKind::Error, ErrorText(window, error), caption);
}

void CMainWindow::OutputFailed(const std::string& /*file*/, const std::string& text) {
  ShowBox(BoxKind::Error, text, ErrorCaption(*this));
}

namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// The escape of one byte inside $'...', as bash's printf %q writes it
// (other control characters in three octal digits).
void AppendQuoted(std::string& out, unsigned char c) {
  switch (c) {
    case '\n': out += "\\n"; return;
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    case '\\': out += "\\\\"; return;
    case '\'': out += "\\'"; return;
  }
  if (!IsControl(c)) {
    out += static_cast<char>(c);
    return;
  }
  out += '\\';
  // Three digits every time, so that a digit following in the name is not read as part of the
  // escape: 0x1b gives \033, 0x7f gives \177.
  out += static_cast<char>('0' + (c >> 6));
  out += static_cast<char>('0' + ((c >> 3) & 7));
  out += static_cast<char>('0' + (c & 7));
}

}  // namespace

std::string ShownPath(const std::filesystem::path& path) {
  const std::string text = PathText(path);
  bool plain = true;
  // Only a control character brings on the quoting; a quote or backslash alone leaves the path as
  // it is. UTF-8 bytes from 0x80 up do not count as control characters.
  for (char c : text) plain = plain && !IsControl(static_cast<unsigned char>(c));
  if (plain) return text;
  std::string out = "$'";
  for (char c : text) AppendQuoted(out, static_cast<unsigned char>(c));
  out += '\'';
  return out;
}

#include "app/messages.h"

#include <charconv>

CMainWindow* mainWindow = nullptr;

namespace {

const CatalogueEntry kCatalogue[] = {
#define VELMARO_MESSAGE(id, text) {id, text},
#include "app/messages.inc"
#undef VELMARO_MESSAGE
};

// Length in bytes of the first n characters of UTF-8 text.
size_t Utf8Prefix(std::string_view text, size_t n) {
  size_t pos = 0;
  while (pos < text.size() && n > 0) {
    ++pos;
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
    --n;
  }
  return pos;
}

}  // namespace

const CatalogueEntry* CatalogueBegin() { return std::begin(kCatalogue); }
const CatalogueEntry* CatalogueEnd() { return std::end(kCatalogue); }

std::string CatalogueText(int id) {
  for (const CatalogueEntry& entry : kCatalogue)
    if (entry.id == id) return entry.text;
  return std::string();
}

std::string FormatText(std::string_view pattern, std::initializer_list<TextArg> args) {
  std::string out;
  out.reserve(pattern.size() + 64);
  const TextArg* next = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c != '%' || i + 1 == pattern.size()) {
      out += c;
      continue;
    }
    char conversion = pattern[i + 1];
    if (conversion == '%') {
      out += '%';
      ++i;
    } else if (conversion == 's' || conversion == 'd') {
      ++i;
      if (next == args.end()) continue;
      const TextArg& arg = *next++;
      if (arg.isText) {
        out += arg.text;
      } else {
        char digits[16];
        auto result = std::to_chars(digits, digits + sizeof digits, arg.number);
        out.append(digits, result.ptr);
      }
    } else {
      out += c;
    }
  }
  return out;
}

std::string ErrorCaption() {
  std::string title = mainWindow ? mainWindow->GetTitle() : std::string();
  title.resize(Utf8Prefix(title, 29));
  return title;
}

void ShowError(const std::string& text, const std::string& caption) {
  if (mainWindow) mainWindow->ShowBox(BoxKind::Error, text, caption);
}

std::string LoadText(int id) { return mainWindow ? mainWindow->LoadText(id) : CatalogueText(id); }

std::string Format(std::string_view pattern, std::initializer_list<TextArg> args) {
  return mainWindow ? mainWindow->Format(pattern, args) : FormatText(pattern, args);
}

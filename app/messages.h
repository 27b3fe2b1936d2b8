// Message catalogue and error reporting: the numbered texts, their
// formatting, and the boxes through which the program speaks to the user.
#ifndef VELMARO_APP_MESSAGES_H
#define VELMARO_APP_MESSAGES_H

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// One argument of a %s or %d placeholder.
struct TextArg {
  TextArg(std::int32_t value) : isText(false), number(value) {}
  TextArg(std::string_view value) : isText(true), text(value) {}
  TextArg(const std::string& value) : isText(true), text(value) {}
  TextArg(const char* value) : isText(true), text(value) {}

  bool isText;
  std::int32_t number = 0;
  std::string_view text;
};

// printf-style formatting of a message pattern: %s takes a text, %d a
// 32-bit integer in decimal, %% is a percent sign. Any other conversion is
// copied as it stands; a placeholder without argument becomes empty.
std::string FormatText(std::string_view pattern, std::initializer_list<TextArg> args);

// Text n of the catalogue (UTF-8); a number without a text gives "".
std::string CatalogueText(int id);

// Every (number, text) pair of the catalogue, in number order.
struct CatalogueEntry {
  int id;
  const char* text;
};
const CatalogueEntry* CatalogueBegin();
const CatalogueEntry* CatalogueEnd();

enum class BoxKind { Error, Information, Question };

// Results of ShowBox, with the numbers the window system uses.
constexpr int kIdOk = 1;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// The four window-system operations that reporting needs. The Windows
// program, the console program and the tests each supply one.
class CMainWindow {
 public:
  virtual ~CMainWindow() = default;
  // Text n of the program's string table.
  virtual std::string LoadText(int id) const { return CatalogueText(id); }
  virtual std::string Format(std::string_view pattern,
                             std::initializer_list<TextArg> args) const {
    return FormatText(pattern, args);
  }
  // The main window's title, whole.
  virtual std::string GetTitle() const = 0;
  // Shows a modal box and returns the button that closed it.
  virtual int ShowBox(BoxKind kind, const std::string& text, const std::string& caption) = 0;
};

// The main window; owner and caption source of every box.
extern CMainWindow* mainWindow;

// The caption of the error boxes: at most the first 29 characters of the
// main window's title.
std::string ErrorCaption();

// The operations above, on mainWindow (the catalogue when there is none).
std::string LoadText(int id);
std::string Format(std::string_view pattern, std::initializer_list<TextArg> args);

// Shows an error box with the given caption.
void ShowError(const std::string& text, const std::string& caption);

#endif

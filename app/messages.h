// SPDX-License-Identifier: GPL-3.0-or-later
// Message catalogue and error reporting: the numbered texts, their
// formatting, and the boxes through which the program speaks to the user.
#ifndef VELMARO_APP_MESSAGES_H
#define VELMARO_APP_MESSAGES_H

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/error.h"
#include "output/format.h"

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

// The window-system operations that reporting needs. The Windows program,
// the console program and the tests each supply one, and hand it to the
// operations that may show a box.
class CMainWindow {
 public:
  virtual ~CMainWindow() = default;
  // Text n of the program's string table.
  virtual std::string LoadText(int id) const { return CatalogueText(id); }
  // The main window's title, whole.
  virtual std::string GetTitle() const = 0;
  // Shows a modal box and returns the button that closed it.
  virtual int ShowBox(BoxKind kind, const std::string& text, const std::string& caption) = 0;
  // A design warning about the alignment ("JDn: text"), which stops
  // nothing; the console tells it on standard error, where there is one.
  virtual void Warn(const std::string& /*text*/) {}
  // Why the output file (as ShownPath gives it) could not be written. The
  // console tells it on standard error; a window shows it in one error box.
  virtual void OutputFailed(const std::string& file, const std::string& text);
  // How far the output being written has come, from 0 to 1 (the station
  // table by its rows), told now and then while it is written; the
  // dialog shows it and answers its messages meanwhile.
  virtual void Progress(double /*done*/) {}
};

// The caption of the error boxes: at most the first 29 characters of the
// window's title.
std::string ErrorCaption(const CMainWindow& window);

// The text that reports an error of the core, from the window's texts.
std::string ErrorText(const CMainWindow& window, const Error& error);

// A path as the summary and the warnings show it: its text, or, when that
// holds a control character such as a line break, the text quoted as the
// shell shows it ($'a\nb.txt'), so that every name stays on one line.
std::string ShownPath(const std::filesystem::path& path);

// The text of a design warning, from the window's texts.
std::string WarningText(const CMainWindow& window, const Warning& warning);

// Shows the error in an error box with the given caption.
void ShowError(CMainWindow& window, const Error& error, const std::string& caption);

#endif

// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/console_window.h"

// Turns boxes, warnings and failed outputs into lines on the streams given to the constructor, and
// reads the reply to a question from the answers stream. A write or flush that goes wrong sets a
// flag that is not cleared again; Main reads it through Failed() after the last input. SetInput
// must run before Warn, whose lines carry that name.
std::string CConsoleWindow::GetTitle() const { return "Velmaro"; }

bool IsYes(const std::string& answer) {
  const size_t first = answer.find_first_not_of(" \t\r");
  // A blank line or end of input means no, as the [y/N] prompt promises.
  if (first == std::string::npos) return false;
  std::string word = answer.substr(first, answer.find_last_not_of(" \t\r") + 1 - first);
  for (char& c : word)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return word == "y" || word == "yes";
}

int CConsoleWindow::ShowBox(BoxKind kind, const std::string& text, const std::string& caption) {
  std::FILE* stream = kind == BoxKind::Information ? output : errors;
  if (std::fprintf(stream, "%s: %s\n", caption.c_str(), text.c_str()) < 0) failed = true;
  if (kind != BoxKind::Question) {
    if (std::fflush(stream) != 0) failed = true;
    return kIdOk;
  }
  if (std::fputs("[y/N] ", stream) < 0 || std::fflush(stream) != 0) failed = true;
  if (!answers) return kIdNo;
  // The whole line is the answer, however long: nothing of it is left to
  // answer the next question.
  std::string answer;
  // An int, so that EOF stays distinct from every byte value.
  int c;
  while ((c = std::fgetc(answers)) != EOF && c != '\n') {
    if (answer.size() < 64) answer += static_cast<char>(c);
  }
  // At 64 characters the rest may have been dropped, so the answer is not trusted as a yes.
  if (answer.size() >= 64) return kIdNo;
  return IsYes(answer) ? kIdYes : kIdNo;
}

void CConsoleWindow::Warn(const std::string& text) {
  if (std::fprintf(errors, "velmaro: %s: %s\n", input.c_str(), text.c_str()) < 0 || std::fflush(errors) != 0)
    failed = true;
}

void CConsoleWindow::OutputFailed(const std::string& file, const std::string& text) {
  if (std::fprintf(errors, "velmaro: %s: %s\n", file.c_str(), text.c_str()) < 0 || std::fflush(errors) != 0)
    failed = true;
}

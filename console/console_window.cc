#include "console/console_window.h"

#include <string>

std::string CConsoleWindow::GetTitle() const { return "Velmaro"; }

int CConsoleWindow::ShowBox(BoxKind kind, const std::string& text, const std::string& caption) {
  std::FILE* stream = kind == BoxKind::Information ? output : errors;
  std::fprintf(stream, "%s: %s\n", caption.c_str(), text.c_str());
  if (kind != BoxKind::Question) {
    std::fflush(stream);
    return kIdOk;
  }
  std::fputs("[y/N] ", stream);
  std::fflush(stream);
  char answer[64];
  if (!answers || !std::fgets(answer, sizeof answer, answers)) return kIdNo;
  return answer[0] == 'y' || answer[0] == 'Y' ? kIdYes : kIdNo;
}

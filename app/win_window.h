// The reporting operations of the Windows program: texts from the string
// table, the title of the main dialog, and message boxes it owns.
#ifndef VELMARO_APP_WIN_WINDOW_H
#define VELMARO_APP_WIN_WINDOW_H

#include <windows.h>

#include "app/messages.h"

class CWinMainWindow : public CMainWindow {
 public:
  void Attach(HWND dialog) { this->dialog = dialog; }

  std::string LoadText(int id) const override;
  std::string GetTitle() const override;
  int ShowBox(BoxKind kind, const std::string& text, const std::string& caption) override;

 private:
  HWND dialog = nullptr;
};

// The style flags of each kind of box.
UINT BoxStyle(BoxKind kind);

#endif

// SPDX-License-Identifier: GPL-3.0-or-later
// The application module: the program's instance, from which every
// resource (dialogs, strings, icons, cursors) is loaded.
#ifndef VELMARO_KIT_MODULE_H
#define VELMARO_KIT_MODULE_H

#include <windows.h>

namespace kit {

class CAppModule {
 public:
  void Init(HINSTANCE instance) { this->instance = instance; }
  void Term() { instance = nullptr; }
  // The module's own instance when Init was not called (the tests).
  HINSTANCE GetResourceInstance() const {
    return instance ? instance : GetModuleHandleW(nullptr);
  }

 private:
  HINSTANCE instance = nullptr;
};

extern CAppModule appModule;

}  // namespace kit

#endif

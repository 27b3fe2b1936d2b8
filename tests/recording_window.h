// SPDX-License-Identifier: GPL-3.0-or-later
// A main window for the tests of the app layer: it records its boxes and
// answers questions with `answer`.
#ifndef VELMARO_TESTS_RECORDING_WINDOW_H
#define VELMARO_TESTS_RECORDING_WINDOW_H

#include <string>
#include <vector>

#include "app/messages.h"

struct RecordedBox {
  BoxKind kind;
  std::string text;
  std::string caption;
};

class CRecordingWindow : public CMainWindow {
 public:
  explicit CRecordingWindow(std::string windowTitle = "Velmaro") : title(std::move(windowTitle)) {}

  std::string GetTitle() const override { return title; }
  int ShowBox(BoxKind kind, const std::string& text, const std::string& caption) override {
    boxes.push_back({kind, text, caption});
    return kind == BoxKind::Question ? answer : kIdOk;
  }

  std::string title;
  int answer = kIdYes;
  std::vector<RecordedBox> boxes;
};

#endif

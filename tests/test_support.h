// Shared fixtures of the unit tests: a main window that records its boxes,
// and a scratch folder.
#ifndef VELMARO_TESTS_TEST_SUPPORT_H
#define VELMARO_TESTS_TEST_SUPPORT_H

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/messages.h"

struct RecordedBox {
  BoxKind kind;
  std::string text;
  std::string caption;
};

// Stands in for the main window while it lives; answers questions with
// `answer`.
class RecordingWindow : public CMainWindow {
 public:
  explicit RecordingWindow(std::string windowTitle = "Velmaro") : title(std::move(windowTitle)) {
    previous = mainWindow;
    mainWindow = this;
  }
  ~RecordingWindow() override { mainWindow = previous; }

  std::string GetTitle() const override { return title; }
  int ShowBox(BoxKind kind, const std::string& text, const std::string& caption) override {
    boxes.push_back({kind, text, caption});
    return kind == BoxKind::Question ? answer : kIdOk;
  }

  std::string title;
  int answer = kIdYes;
  std::vector<RecordedBox> boxes;

 private:
  CMainWindow* previous;
};

// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::filesystem::path& path() const { return dir; }
  // Writes bytes to a file in the folder and returns its path.
  std::filesystem::path Write(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path dir;
};

std::string ReadBytes(const std::filesystem::path& path);

#endif

// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile and broken input files: each must end in the one message the
// rules give, with its line number, quickly, and without touching the
// outputs that exist already.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/generation.h"
#include "app/messages.h"
#include "app/alignment.h"
#include "base/files.h"
#include "tests/fuzz/pipeline_check.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// Runs the whole generation over broken, huge or odd input files and compares the message box it
// shows with the expected one. A test puts the input in a CFolder; RunOn writes this placeholder
// to both outputs, runs RunGeneration with a CRecorder as its window and returns an Outcome, which
// ExpectOutcome judges. The permission test does these steps itself, because its run may have to
// happen in a child process.
const char kPlaceholder[] = "existing output\r\n";

// Takes the place of the main window so that a run needs no user. Whatever the kind of box, it is
// answered with kIdOk at once, and any kind other than an error is recorded as "info: ".
class CRecorder : public CMainWindow {
 public:
  std::string GetTitle() const override { return "Velmaro"; }
  int ShowBox(BoxKind kind, const std::string& text, const std::string&) override {
    boxes.push_back((kind == BoxKind::Error ? "error: " : "info: ") + text);
    return kIdOk;
  }
  std::vector<std::string> boxes;
};

// The process id keeps test processes running side by side apart, and the counter keeps folders of
// one process apart, as when a test holds two at once.
class CFolder {
 public:
  CFolder() {
    static int counter = 0;
    path = fs::temp_directory_path() /
           ("velmaro-hostile-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(path);
  }
  ~CFolder() {
    // Errors are collected here instead of thrown, since an exception leaving a destructor would
    // end the whole test program. Often there is no input.txt whose rights could be given back.
    std::error_code ignored;
    fs::permissions(path / "input.txt", fs::perms::owner_all, ignored);
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

// The expected texts come from the program's own catalogue and carry the prefix CRecorder adds, so
// they can be compared with a recorded box as they are.
std::string AtLine(int cause, int line) {
  return "error: " + Format(CatalogueText(Message::FaultyLine), {CatalogueText(cause), line});
}
std::string Alone(int id) { return "error: " + CatalogueText(id); }
std::string Tangent(int b) { return "error: " + Format(CatalogueText(Message::TangentWithoutSolution), {b}); }
std::string OpenFailed(const fs::path& path) {
  return "error: " + Format("%s：%s", {CatalogueText(Message::OpenFailed), PathText(path)});
}
// Stands for success in the expected column. It cannot be mistaken for an error text, as those
// begin with "error: ".
const std::string kWritten = "written";

struct Outcome {
  std::vector<std::string> boxes;
  bool outputsKept = false;  // both existing outputs byte-identical afterwards
  double seconds = 0;
  // What the two outputs hold after the run, kept so that two runs can be compared byte for byte.
  std::string axes, geo;
};

// One generation run over input (a file or folder the caller prepared),
// with both outputs existing beforehand.
Outcome RunOn(const fs::path& input) {
  GenerationInputs inputs = GenerationInputs::Beside(input);
  inputs.Output(OutputId::Axes).wanted = inputs.Output(OutputId::Geopak).wanted = true;
  // Both files exist before the run, so a run that fails but truncates, replaces or deletes one of
  // them is noticed.
  WriteFile(inputs.Output(OutputId::Axes).path, kPlaceholder);
  WriteFile(inputs.Output(OutputId::Geopak).path, kPlaceholder);
  Outcome outcome;
  CRecorder recorder;
  // Started after the files are prepared, so that only the generation is timed.
  const auto start = std::chrono::steady_clock::now();
  RunGeneration(inputs, recorder);
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.boxes = recorder.boxes;
  outcome.axes = ReadBytes(inputs.Output(OutputId::Axes).path);
  outcome.geo = ReadBytes(inputs.Output(OutputId::Geopak).path);
  // A deleted output counts as changed too: ReadBytes gives an empty string for it, which differs
  // from the placeholder.
  outcome.outputsKept = outcome.axes == kPlaceholder && outcome.geo == kPlaceholder;
  return outcome;
}

// Expected: one error box with that text and the outputs kept, or
// kWritten: the summary with both outputs written.
void ExpectOutcome(const Outcome& outcome, const std::string& expected, const fs::path& input) {
  // Generous enough for the sanitizer build; a loop that does not end, or
  // work that grows faster than the input, is far beyond it.
  EXPECT_LT(outcome.seconds, 20.0);
  // Must stop here on failure, because boxes[0] is read next. It leaves only this function; the
  // calling test goes on.
  ASSERT_EQ(outcome.boxes.size(), 1u);
  if (expected == kWritten) {
    // Two files written, each path on its own line after ">", then no failures and an empty list
    // of them.
    EXPECT_EQ(outcome.boxes[0], "info: " + Format(CatalogueText(Message::Summary),
                                                      {2,
                                                       "\n>" + PathText(OutputPath(OutputId::Axes, input)) +
                                                           "\n>" + PathText(OutputPath(OutputId::Geopak, input)),
                                                       0, ""}));
  } else {
    EXPECT_EQ(outcome.boxes[0], expected);
    EXPECT_TRUE(outcome.outputsKept) << "an existing output changed after an error";
  }
}

struct Case {
  const char* name;
  // A std::string rather than a C string, as some inputs contain NUL bytes.
  std::string bytes;
  std::string expected;
};

std::string Repeat(const std::string& piece, size_t times) {
  std::string out;
  // Reserved in one go, as one case repeats its piece a million times.
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

std::vector<Case> Cases() {
  std::string allBytes;
  for (int c = 0; c < 256; ++c) allBytes += static_cast<char>(c);
  const std::string zeros400(400, '0');
  // A file that is accepted by itself. Put behind bulky comments or blank lines it must still be
  // written, and behind a byte-order mark it must fail.
  const std::string valid = "QD 0 0\nJD 1000 0 -300 60\nZD 1000 1000\n";
  return {
      {"empty file", "", Alone(Message::NoPoints)},
      {"only comments", "// heading\n   // indented\r\n//\n\n", Alone(Message::NoPoints)},
      {"every byte value", allBytes, AtLine(Message::BadKeyword, 1)},
      {"binary garbage", "\x7f" "ELF\x02\x01\x01\x00\x00\x00\xff\xfe\n\x89PNG", AtLine(Message::BadKeyword, 1)},
      {"NUL inside the keyword", std::string("QD 0 0\nJD\0 1 2\n", 15), AtLine(Message::BadKeyword, 2)},
      {"NUL inside a coordinate", std::string("QD 0 0\nJD 1\0 2\n", 15), AtLine(Message::BadCoordinates, 2)},
      {"NUL after the values", std::string("QD 0 0\nJD 1 2 3\0\n", 17), AtLine(Message::SurplusData, 2)},
      {"NUL inside a comment", std::string("QD 0 0 // \0\nZD 100 0\n", 21), kWritten},
      {"10 MB line ending in surplus", "QD 0 0\nJD 1 2 3" + std::string(10 << 20, ' ') + "x\n",
       AtLine(Message::SurplusData, 2)},
      {"10 MB keyword", std::string(10 << 20, 'A'), AtLine(Message::BadKeyword, 1)},
      {"10 MB comment line", "// " + std::string(10 << 20, 'c') + "\n" + valid, kWritten},
      {"a million blank lines", std::string(1000000, '\n') + "XY 1 2\n", AtLine(Message::BadKeyword, 1000001)},
      {"a million CR LF lines before data", Repeat(" \r\n", 1000000) + valid, kWritten},
      {"400-digit radius", "QD 0 0\nJD 100 0 1" + zeros400 + "\n", AtLine(Message::SurplusData, 2)},
      {"400-digit coordinate", "QD 1" + zeros400 + " 0\n", AtLine(Message::BadCoordinates, 1)},
      {"400-digit fraction", "QD 0 0\nJD 100 0 0." + zeros400 + "1\nZD 100 100\n", kWritten},
      {"1e308 coordinates", "QD 0 0\nZD 1e308 1e308\n", Tangent(1)},
      {"1e308 radius", "QD 0 0\nJD 1000 0 1e308\nZD 1000 1000\n", Tangent(1)},
      {"1e309 coordinate", "QD 1e309 0\n", AtLine(Message::BadCoordinates, 1)},
      {"1e309 spiral", "QD 0 0\nJD 1000 0 300 1e309\n", AtLine(Message::SurplusData, 2)},
      {"1e-320 radius", "QD 0 0\nJD 1000 0 1e-320\nZD 1000 1000\n", kWritten},
      {"hexadecimal coordinate", "QD 0x10 0\n", AtLine(Message::BadCoordinates, 1)},
      {"hexadecimal radius", "QD 0 0\nJD 100 0 0x1A\n", AtLine(Message::SurplusData, 2)},
      {"hexadecimal float", "QD 0 0\nJD 100 0 0x1p4 5\n", AtLine(Message::SurplusData, 2)},
      {"lone sign as x", "QD - 0\n", AtLine(Message::BadCoordinates, 1)},
      {"lone sign as y at the end", "QD 0 -", AtLine(Message::BadCoordinates, 1)},
      {"lone minus as radius", "QD 0 0\nJD 1 2 -\n", AtLine(Message::SurplusData, 2)},
      {"lone plus as spiral", "QD 0 0\nJD 1 2 300 +\n", AtLine(Message::SurplusData, 2)},
      {"lone sign at the end of the file", "QD 0 0\nJD 1 2 300 50 -", AtLine(Message::SurplusData, 2)},
      {"exponent without digits", "QD 0 0\nJD 1 2 300e\n", AtLine(Message::SurplusData, 2)},
      {"coordinates of 1e15",
       "QD 1000000000000000 1000000000000000\n"
       "JD 1000000000001000 1000000000000000 -300 60\n"
       "ZD 1000000000001000 1000000000001000\n",
       kWritten},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + valid, AtLine(Message::BadKeyword, 1)},
      {"CR-only line ends", "QD 0 0\rJD 1000 0 -300 60\rZD 1000 1000\r", AtLine(Message::SurplusData, 1)},
  };
}

TEST(HostileInput, EachEndsInItsMessage) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so no output of an earlier case is left in it.
    CFolder folder;
    const fs::path input = folder.path / "input.txt";
    WriteFile(input, c.bytes);
    ExpectOutcome(RunOn(input), c.expected, input);
    // The general rules of every run, as the fuzzer checks them.
    EXPECT_EQ(CheckPipeline(c.bytes, folder.path), "");
  }
}

// Inputs that must read exactly like a plain form of the same file: the
// outputs are byte for byte the same.
TEST(HostileInput, ReadLikeTheirPlainForm) {
  const std::string zeros400(400, '0');
  // Each pair holds the odd spelling and the plain one. For example, 1e-400 lies below the
  // smallest positive double, about 4.9e-324, and so must act like a radius of 0.
  struct Pair {
    const char* name;
    std::string odd, plain;
  } pairs[] = {
      {"keywords in lower and mixed case",
       "se 0 0\njd 1000 0 -300 60\nIp 1000 1000 200 40\njDa 2000 1000 -250 120\n"
       "iPA 2600 1600 200 100\nQd 3200 1700\ncE 4000 2500 -300 50\nCea 4500 3500 400 150 100\n"
       "zD 5000 5000\n",
       "SE 0 0\nJD 1000 0 -300 60\nIP 1000 1000 200 40\nJDA 2000 1000 -250 120\n"
       "IPA 2600 1600 200 100\nQD 3200 1700\nCE 4000 2500 -300 50\nCEA 4500 3500 400 150 100\n"
       "ZD 5000 5000\n"},
      {"radius too small for a double reads as zero", "QD 0 0\nJD 1000 0 1e-400\nZD 1000 1000\n",
       "QD 0 0\nJD 1000 0 0\nZD 1000 1000\n"},
      {"400 significant digits round like 17",
       "QD 0 0\nJD 1000 0 -300." + std::string(397, '3') + " 60\nZD 1000 1000\n",
       "QD 0 0\nJD 1000 0 -300.3333333333333 60\nZD 1000 1000\n"},
      {"400 leading zeros", "QD 0 0\nJD 1000 0 -" + zeros400 + "300 60\nZD 1000 1000\n",
       "QD 0 0\nJD 1000 0 -300 60\nZD 1000 1000\n"},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    // Two folders but the same file name, so the runs do not overwrite each other's outputs and
    // the name cannot cause a difference.
    CFolder odd, plain;
    WriteFile(odd.path / "input.txt", p.odd);
    WriteFile(plain.path / "input.txt", p.plain);
    const Outcome a = RunOn(odd.path / "input.txt");
    const Outcome b = RunOn(plain.path / "input.txt");
    // Both runs must have succeeded before the comparison means anything: two failed runs would
    // both leave the placeholder and look equal.
    ExpectOutcome(a, kWritten, odd.path / "input.txt");
    ExpectOutcome(b, kWritten, plain.path / "input.txt");
    EXPECT_EQ(a.axes, b.axes);
    EXPECT_EQ(a.geo, b.geo);
  }
}

TEST(HostileInput, InputThatCannotBeRead) {
  {
    SCOPED_TRACE("a folder given as the input");
    CFolder folder;
    const fs::path input = folder.path / "folder.txt";
    // On POSIX systems a folder can be opened for reading and fails only when read, so a check of
    // the opening alone would not notice it.
    fs::create_directory(input);
    ExpectOutcome(RunOn(input), OpenFailed(input), input);
  }
  {
    SCOPED_TRACE("a missing file");
    CFolder folder;
    const fs::path input = folder.path / "missing.txt";
    ExpectOutcome(RunOn(input), OpenFailed(input), input);
  }
}

// A file without read permission. Root reads it anyway, so as root the run
// happens in a child process that has become the unprivileged user nobody.
TEST(HostileInput, FileWithoutReadPermission) {
  CFolder folder;
  const fs::path input = folder.path / "input.txt";
  WriteFile(input, "QD 0 0\nZD 100 0\n");
  // The outputs exist beforehand and must stay as they are.
  WriteFile(OutputPath(OutputId::Axes, input), kPlaceholder);
  WriteFile(OutputPath(OutputId::Geopak, input), kPlaceholder);
  // Mode 0 takes the rights from the owner as well. It comes after the writing, which needs them.
  ASSERT_EQ(chmod(input.c_str(), 0), 0);

  // Returns a code instead of using EXPECT, because a failure noted in the child process would not
  // reach the parent's results. 0 is the right box, 1 a wrong number of boxes, 2 another text.
  auto check = [&]() -> int {
    GenerationInputs inputs = GenerationInputs::Beside(input);
    inputs.Output(OutputId::Axes).wanted = inputs.Output(OutputId::Geopak).wanted = true;
    CRecorder recorder;
    RunGeneration(inputs, recorder);
    if (recorder.boxes.size() != 1) return 1;
    return recorder.boxes[0] == OpenFailed(input) ? 0 : 2;
  };

  int result = 0;
  if (geteuid() != 0) {
    result = check();
  } else {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const gid_t nobody = 65534;
      // The order matters: once setuid has given up root, the groups could no longer be changed.
      // Called as root, setuid also changes the real user id, which is the one access goes by.
      if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(77);
      // Root's permission bits do not reach nobody: make sure the file is
      // really unreadable before drawing a conclusion.
      if (access(input.c_str(), R_OK) == 0) _exit(78);
      // _exit ends the child without running destructors, so the child does not delete the folder
      // the parent still needs, nor go on with the other tests.
      _exit(check());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to read, so a crash of the run fails here.
    ASSERT_TRUE(WIFEXITED(status));
    result = WEXITSTATUS(status);
    // These two codes lie outside those of check, so a child that could not set up the test is not
    // taken for a failed run.
    if (result == 77 || result == 78)
      GTEST_SKIP() << "running as root and cannot become an unprivileged user here, so a "
                      "permission test proves nothing";
  }
  EXPECT_EQ(result, 0) << (result == 1 ? "not exactly one box" : "not the open-failure box");
  // Read by the parent, which kept its own rights.
  EXPECT_EQ(ReadBytes(OutputPath(OutputId::Axes, input)), kPlaceholder);
  EXPECT_EQ(ReadBytes(OutputPath(OutputId::Geopak, input)), kPlaceholder);
}

}  // namespace

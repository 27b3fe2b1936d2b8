// SPDX-License-Identifier: GPL-3.0-or-later
// The error assertions of tests/test_support.h. Apart from the rest of the
// support, which the fuzzing harness also compiles without GoogleTest.
#include "tests/test_support.h"

// Optional parts appear only when set, so an error with message 12, no cause, number or path, and
// the single arg a reads: message 12 "a".
std::string Describe(const std::optional<Error>& error) {
  if (!error) return "no error";
  std::string text = "message " + std::to_string(error->message);
  if (error->cause) text += " cause " + std::to_string(error->cause);
  if (error->number) text += " number " + std::to_string(error->number);
  if (!error->path.empty()) text += " path \"" + error->path + "\"";
  for (const std::string& arg : error->args) text += " \"" + arg + "\"";
  return text;
}

// Only the message and the args decide. Cause, number and path are not compared, though the
// failure text still shows those of the actual error.
testing::AssertionResult IsError(const std::optional<Error>& error, int message,
                                 const std::vector<std::string>& args) {
  if (error && error->message == message && error->args == args) return testing::AssertionSuccess();
  return testing::AssertionFailure() << Describe(error) << " instead of " << Describe(Error{message, 0, 0, {}, args});
}

namespace {

struct CatalogueText {
  int id;
  const char* text;
};

// The include must stand between the define and the undef: each VELMARO_MESSAGE in it expands to
// one row here.
const CatalogueText kCatalogue[] = {
#define VELMARO_MESSAGE(id, text) {id, text},
#include "app/messages.inc"
#undef VELMARO_MESSAGE
};

}  // namespace

std::string CatalogueWarningText(const Warning& warning) {
  // Stays empty when no entry has the warning's id. The replacement loop then finds no marker and
  // the result is empty.
  std::string text;
  for (const CatalogueText& entry : kCatalogue)
    if (entry.id == warning.message) text = entry.text;
  // Each "%s" takes the next arg, in order.
  size_t at = 0;
  for (const std::string& arg : warning.args) {
    at = text.find("%s", at);
    if (at == std::string::npos) break;
    text.replace(at, 2, arg);
    // Continuing after the inserted text keeps a "%s" inside an arg as it is: "%s and %s" with the
    // args "%s" and "b" gives "%s and b".
    at += arg.size();
  }
  return text;
}

// GoogleTest finds this overload by argument type and prints a Warning through it in failed
// assertions.
void PrintTo(const Warning& warning, std::ostream* out) {
  *out << Describe(Error{warning.message, 0, 0, {}, warning.args});
}

testing::AssertionResult NoError(const std::optional<Error>& error) {
  if (!error) return testing::AssertionSuccess();
  return testing::AssertionFailure() << Describe(error);
}

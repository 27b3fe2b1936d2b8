// SPDX-License-Identifier: GPL-3.0-or-later
// The error assertions of tests/test_support.h. Apart from the rest of the
// support, which the fuzzing harness also compiles without GoogleTest.
#include "tests/test_support.h"

std::string Describe(const std::optional<Error>& error) {
  if (!error) return "no error";
  std::string text = "message " + std::to_string(error->message);
  if (error->cause) text += " cause " + std::to_string(error->cause);
  if (error->number) text += " number " + std::to_string(error->number);
  if (!error->path.empty()) text += " path \"" + error->path + "\"";
  for (const std::string& arg : error->args) text += " \"" + arg + "\"";
  return text;
}

testing::AssertionResult IsError(const std::optional<Error>& error, int message,
                                 const std::vector<std::string>& args) {
  if (error && error->message == message && error->args == args) return testing::AssertionSuccess();
  return testing::AssertionFailure() << Describe(error) << " instead of " << Describe(Error{message, 0, 0, {}, args});
}

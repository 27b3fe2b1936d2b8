// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/outputs.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "app/messages.h"

// Each row speaks of its own output: --help names its option and its
// file, its check box its suffix, and no two rows share a suffix, an
// option or a usage text.
TEST(TableOfOutputs, EachRowNamesItsOwnOutput) {
  std::set<std::string> suffixes, options;
  std::set<int> usages;
  std::set<char> keys;
  for (const OutputKind& kind : Outputs()) {
    SCOPED_TRACE(kind.suffix);
    EXPECT_TRUE(suffixes.insert(kind.suffix).second);
    EXPECT_TRUE(options.insert(kind.option).second);
    EXPECT_TRUE(usages.insert(kind.usage).second);
    const std::string usage = CatalogueText(kind.usage);
    EXPECT_EQ(usage.rfind(std::string("  ") + kind.option, 0), 0u) << usage;
    EXPECT_NE(usage.find(std::string("FILE") + kind.suffix), std::string::npos) << usage;
    EXPECT_EQ(kind.onByDefault, std::string(kind.option).rfind("--no-", 0) == 0);
    const std::string box = kind.boxText;
    EXPECT_TRUE(box.empty() ? kind.onByDefault : box.find(std::string("(") + kind.suffix + ")") != std::string::npos)
        << box;
    // A box with a text has an access key in it; the others have none.
    const std::string label = BoxLabel(kind);
    EXPECT_EQ(label.size(), box.empty() ? 0u : box.size() + 1) << label;
    if (!box.empty()) {
      const std::size_t amp = label.find('&');
      ASSERT_NE(amp, std::string::npos) << label;
      EXPECT_EQ(label.substr(0, amp) + label.substr(amp + 1), box);
      EXPECT_TRUE(keys.insert(static_cast<char>(std::tolower(static_cast<unsigned char>(label[amp + 1])))).second)
          << label;
    }
    // Only an output made from the tables can carry their warnings.
    EXPECT_TRUE(kind.needsTables || !kind.carriesWarnings);
  }
}

TEST(TableOfOutputs, PathsKeepTheInputsExtension) {
  EXPECT_EQ(OutputPath(OutputId::Axes, "D:/jd/a.txt"), std::filesystem::path("D:/jd/a.txt.axes"));
  EXPECT_EQ(OutputPath(OutputId::Geopak, "D:/jd/a.txt"), std::filesystem::path("D:/jd/a.txt.geo"));
  EXPECT_EQ(OutputPath(OutputId::Axes, "D:/jd/data"), std::filesystem::path("D:/jd/data.axes"));
  EXPECT_EQ(OutputPath(OutputId::Stations, "a.txt"), std::filesystem::path("a.txt.stations.csv"));
}

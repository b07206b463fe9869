// The man page the build writes: its options are those `lanehop --help` lists, and it reads
// cleanly in man.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <set>
#include <sstream>

#include "support/Process.h"

namespace lhtest {
namespace {

const std::string kManPage = std::string(LH_BUILD_DIR) + "/packaging/lanehop.6";

// Option names of --help's entries: "  --name ARG   what it does" (or "  -h, --help ...").
std::set<std::string> HelpOptions(const std::string& help) {
  std::set<std::string> names;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("  -")) continue;
    std::istringstream words(line.substr(2, line.find("  ", 2) - 2));
    for (std::string word; words >> word;) {
      if (word.ends_with(',')) word.pop_back();
      if (word.starts_with('-')) names.insert(word);
    }
  }
  return names;
}

// Option names in the man page's OPTIONS section: the bold words of its entries' tags,
// \fB\-\-name\fR with each dash written \-.
std::set<std::string> ManOptions(const std::string& page, std::string& orphans) {
  std::set<std::string> names;
  size_t begin = page.find("\n.SH OPTIONS\n"), end = page.find("\n.SH ", begin + 1);
  std::istringstream lines(page.substr(begin, end - begin));
  std::string previous;
  for (std::string line; std::getline(lines, line); previous = line) {
    if (previous != ".TP") continue;
    int found = 0;
    for (size_t at = line.find("\\fB\\-"); at != std::string::npos; at = line.find("\\fB\\-", at)) {
      size_t stop = line.find("\\fR", at);
      std::string name;
      for (size_t i = at + 3; i < std::min(stop, line.size()); ++i)
        if (line.compare(i, 2, "\\-") != 0) name += line[i];
      names.insert(name);
      ++found;
      at = stop;
    }
    if (found == 0) orphans += line + "\n";
  }
  return names;
}

TEST(PackagingManPage, ListsExactlyTheOptionsOfHelp) {
  ScratchDir scratch("manpage");
  ProcessResult help = RunShell(Quote(LH_APP_BINARY) + " --help", scratch.Path());
  ASSERT_EQ(help.exitCode, 0);
  std::set<std::string> fromHelp = HelpOptions(help.out);
  ASSERT_TRUE(fromHelp.contains("--version") && fromHelp.contains("--headless")) << help.out;

  std::string page = ReadFile(kManPage), orphans;
  ASSERT_NE(page.find("\n.SH OPTIONS\n"), std::string::npos) << kManPage;
  EXPECT_EQ(ManOptions(page, orphans), fromHelp);
  EXPECT_EQ(orphans, "") << "entries without an option";
  for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "CONTROLS", "FILES"})
    EXPECT_NE(page.find(std::string("\n.SH ") + section + "\n"), std::string::npos) << section;
}

TEST(PackagingManPage, FormatsWithoutWarnings) {
  if (std::system("command -v groff >/dev/null 2>&1") != 0) FAIL() << "groff is not installed: run scripts/setup.sh";
  ScratchDir scratch("manpage-groff");
  ProcessResult r = RunShell("groff -man -ww -z -t " + Quote(kManPage), scratch.Path());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace lhtest

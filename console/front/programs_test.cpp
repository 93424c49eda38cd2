// Finding the suite's folder where /proc is not mounted: from the path the
// program was started by, then the folder the build installs into.
#include "console/front/programs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "console/testing/temp_folder.h"

namespace volan {
namespace {

namespace fs = std::filesystem;

class ProgramFolderTest : public test_support::InTempFolder {
 protected:
  void SetUp() override {
    InTempFolder::SetUp();
    root_ = fs::canonical(".").string() + "/";
    // suite/VOLAN, the program; bin/volan, a relative link to it as the
    // installed tree has; prefix/, an installed folder; data/VOLAN, a file
    // that may not be run.
    for (const char* dir : {"suite", "bin", "prefix", "data", "empty"}) fs::create_directory(dir);
    test_support::write_file("suite/VOLAN", "#!/bin/sh\n");
    fs::permissions("suite/VOLAN", fs::perms::owner_all);
    fs::create_symlink("../suite/VOLAN", "bin/volan");
    test_support::write_file("data/VOLAN", "not a program\n");
    fs::create_symlink(root_ + "suite/VOLAN", "exe");  // what /proc/self/exe would be
  }
  std::string root_;  // the temporary folder, links resolved, with its "/"
};

const std::string no_proc = "/proc-is-not-mounted/self/exe";

TEST_F(ProgramFolderTest, FoundWithoutProc) {
  std::string path_with = "/no/such/folder:" + root_ + "data:" + root_ + "bin";
  struct {
    const char* how;
    std::string self_link;
    std::string argv0;
    std::string path;
    std::string installed;
    std::string expected;  // from the temporary folder
  } cases[] = {
      {"where /proc leads", "exe", "elsewhere/VOLAN", "", "", "suite/"},
      {"an absolute path", no_proc, root_ + "suite/VOLAN", "", "", "suite/"},
      {"a relative path", no_proc, "./suite/VOLAN", "", "", "suite/"},
      {"a relative path with ..", no_proc, "empty/../suite/VOLAN", "", "", "suite/"},
      {"through a link", no_proc, root_ + "bin/volan", "", "", "suite/"},
      // data/VOLAN may not be run: the next folder of PATH has it.
      {"a name in PATH, through a link", no_proc, "volan", path_with, "", "suite/"},
      {"the installed folder", no_proc, "VOLAN", "/no/such/folder", root_ + "prefix", "prefix/"},
      {"a path to nothing, then installed", no_proc, "./nothing/VOLAN", "", root_ + "prefix",
       "prefix/"},
      {"no argv0, then installed", no_proc, "", "", root_ + "prefix/", "prefix/"},
      {"a file that may not be run", no_proc, root_ + "data/VOLAN", "", "", ""},
      {"nothing at all", no_proc, "VOLAN", "", root_ + "no-such-prefix", ""},
  };
  for (const auto& c : cases) {
    std::string found =
        find_program_folder(c.self_link, c.argv0.c_str(), c.path.c_str(), c.installed);
    EXPECT_EQ(found, c.expected.empty() ? "" : root_ + c.expected) << c.how;
  }
}

// An empty entry of PATH is the working directory, as a shell takes it.
TEST_F(ProgramFolderTest, AnEmptyPathEntryIsTheWorkingDirectory) {
  fs::current_path("bin");
  EXPECT_EQ(find_program_folder(no_proc, "volan", "/no/such/folder::", ""), root_ + "suite/");
}

TEST_F(ProgramFolderTest, ProgramsAreFoundInTheFolderFound) {
  ProgramFolder folder(root_ + "suite/");
  EXPECT_TRUE(folder.installed("VOLAN"));
  EXPECT_FALSE(folder.installed("DALWICK"));
  EXPECT_FALSE(folder.installed("../suite/VOLAN"));
  EXPECT_EQ(folder.path("DALWICK"), root_ + "suite/DALWICK");
  EXPECT_FALSE(ProgramFolder("").installed("VOLAN"));
  EXPECT_EQ(ProgramFolder("").path("VOLAN"), "");
}

}  // namespace
}  // namespace volan

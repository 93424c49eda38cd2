// The suite where /proc is not mounted (a container, a chroot): the menu
// still finds the program it switches to from the path it was started by.
// Run in a mount namespace of its own with /proc covered, where the machine
// lets a test make one; elsewhere skipped, as find_program_folder's own
// tests cover the same ground.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/testing/shell_quoted.h"
#include "tests/reliability.h"

namespace volan::reliability {
namespace {

using test_support::shell_quoted;

class WithoutProc : public InScratchDir {
 protected:
  // Runs a shell command line in the scratch folder with /proc hidden; its
  // exit status, or -1 when no mount namespace could be made.
  int hidden(const std::string& command) {
    std::string inner =
        "mount -t tmpfs none /proc || exit 99; test ! -e /proc/self/exe || exit 99; cd " +
        shell_quoted(std::filesystem::current_path().string()) + " && " + command;
    int status = std::system(
        ("unshare -rm --propagation private sh -c " + shell_quoted(inner) + " 2>/dev/null")
            .c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 99) return -1;
    return WEXITSTATUS(status);
  }
};

TEST_F(WithoutProc, TheMenuFindsTheProgramItSwitchesTo) {
  // The address sanitizer finds the stack's bounds in /proc; without them it
  // reports overflows that are not there (at the exec of the switch).
  if (sanitized) GTEST_SKIP() << "the address sanitizer needs /proc";
  if (hidden("true") != 0) GTEST_SKIP() << "no mount namespace can be made here";
  std::string bin = std::filesystem::canonical(bin_dir()).string();
  std::filesystem::create_symlink(bin + "/VOLAN", "volan");
  write_file("typed", "5\n");
  struct {
    const char* how;
    std::string command;
  } cases[] = {
      {"an absolute path", shell_quoted(bin + "/VOLAN")},
      {"a relative path", "cd " + shell_quoted(bin) + " && ./VOLAN"},
      {"a name in PATH", "PATH=" + shell_quoted(bin) + ":$PATH VOLAN"},
      {"through a link", "./volan"},
  };
  for (const auto& c : cases) {
    std::string here = std::filesystem::current_path().string();
    std::string out = here + "/out";
    ASSERT_EQ(hidden(c.command + " <" + shell_quoted(here + "/typed") + " >" + shell_quoted(out)),
              0)
        << c.how;
    std::string shown = read_file(out);
    EXPECT_EQ(shown.find("NOT INSTALLED"), std::string::npos) << c.how << "\n" << shown;
    EXPECT_NE(shown.find("WIF FILE TO OPEN, OR RETURN TO TYPE A DRAFT?"), std::string::npos)
        << c.how << "\n"
        << shown;
  }
}

}  // namespace
}  // namespace volan::reliability

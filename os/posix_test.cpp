#include "os/posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "console/testing/temp_folder.h"

namespace volan::os {
namespace {

namespace fs = std::filesystem;

class Files : public test_support::InTempFolder {
 protected:
  std::string read(const std::string& name) const { return test_support::read_file(path(name)); }
  int entries() const { return static_cast<int>(files_in_dir()); }
};

TEST_F(Files, SaveReplacesAnOldFileAndLeavesNothingElse) {
  std::ofstream(path("D")) << "old";
  EXPECT_EQ(save_file(path("D"), std::string("new\0bytes", 9)), 0);
  EXPECT_EQ(read("D"), std::string("new\0bytes", 9));
  EXPECT_EQ(entries(), 1);
}

TEST_F(Files, SaveCanRefuseToReplace) {
  std::ofstream(path("D")) << "old";
  EXPECT_EQ(save_file(path("D"), "new", Existing::refuse), EEXIST);
  EXPECT_EQ(read("D"), "old");
  EXPECT_EQ(entries(), 1);  // the temporary file is gone too
  EXPECT_EQ(save_file(path("E"), "new", Existing::refuse), 0);
  EXPECT_EQ(read("E"), "new");
}

TEST_F(Files, FailedSaveSaysWhyAndLeavesNoTemporaryFile) {
  EXPECT_EQ(save_file(path("nodir/D"), "x"), ENOENT);
  EXPECT_EQ(save_file(path(std::string(256, 'N')), "x"), ENAMETOOLONG);
  EXPECT_EQ(entries(), 0);
}

TEST_F(Files, SavedFileHasTheUsualPermissions) {
  mode_t mask = umask(022);
  ASSERT_EQ(save_file(path("D"), "x"), 0);
  umask(mask);
  EXPECT_EQ(fs::status(path("D")).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                     fs::perms::group_read |
                                                     fs::perms::others_read);
}

TEST_F(Files, ReadUpToStopsAtTheLimitOrTheEnd) {
  std::ofstream(path("F")) << "abcdef";
  for (auto [limit, expected] : {std::pair<size_t, const char*>{4, "abcd"}, {100, "abcdef"}}) {
    Fd fd(open(path("F").c_str(), O_RDONLY));
    std::string out = ">";
    EXPECT_EQ(read_up_to(fd.get(), limit, out), 0);
    EXPECT_EQ(out, std::string(">") + expected);
  }
  std::string out;
  EXPECT_EQ(read_up_to(-1, 10, out), EBADF);
  EXPECT_EQ(out, "");
}

TEST(WriteAll, ReportsTheFailureOfAClosedPipe) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  Fd reader(ends[0]), writer(ends[1]);
  EXPECT_EQ(write_all(writer.get(), "abc"), 0);
  char got[3];
  ASSERT_EQ(read(reader.get(), got, 3), 3);
  reader.reset();
  signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(write_all(writer.get(), "abc"), EPIPE);
}

TEST(FdOwnership, MovingHandsTheDescriptorOnAndClosesOnce) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[1]);
  Fd a(ends[0]);
  Fd b(std::move(a));
  EXPECT_FALSE(a);
  EXPECT_EQ(b.get(), ends[0]);
  EXPECT_EQ(b.close(), 0);
  EXPECT_EQ(fcntl(ends[0], F_GETFD), -1);  // closed
  EXPECT_EQ(b.close(), 0);                 // and not again
}

}  // namespace
}  // namespace volan::os

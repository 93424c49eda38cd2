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

// Only a regular file is opened for reading, and nothing waits in the open:
// a FIFO that nobody writes to would hold a blocking open for ever.
TEST_F(Files, OnlyARegularFileIsOpenedForReading) {
  std::ofstream(path("F")) << "abc";
  fs::create_directory(path("DIR"));
  ASSERT_EQ(mkfifo(path("FIFO").c_str(), 0600), 0);
  struct {
    std::string path;
    int expected;
  } cases[] = {
      {path("F"), 0},
      {path("DIR"), not_regular_file},
      {path("FIFO"), not_regular_file},
      {"/dev/null", not_regular_file},
      {path("MISSING"), ENOENT},
  };
  for (const auto& c : cases) {
    Fd fd;
    struct stat st {};
    st.st_mode = S_IFREG;
    EXPECT_EQ(open_regular_file(c.path, fd, &st), c.expected) << c.path;
    EXPECT_EQ(static_cast<bool>(fd), c.expected == 0) << c.path;
    EXPECT_EQ(S_ISDIR(st.st_mode), c.path == path("DIR")) << c.path;
  }
  struct stat st {};
  Fd sized;
  ASSERT_EQ(open_regular_file(path("F"), sized, &st), 0);
  EXPECT_EQ(st.st_size, 3);
  Fd fd;
  ASSERT_EQ(open_regular_file(path("F"), fd), 0);
  EXPECT_EQ(fcntl(fd.get(), F_GETFL) & O_NONBLOCK, 0);
  std::string out;
  EXPECT_EQ(read_up_to(fd.get(), 10, out), 0);
  EXPECT_EQ(out, "abc");
}

// Saving over a design keeps what its owner set: a private file stays
// private, a read-only one is not replaced.
TEST_F(Files, SavingOverAFileKeepsItsPermissions) {
  mode_t mask = umask(022);
  for (mode_t mode : {0600, 0640, 0664}) {
    std::ofstream(path("D")) << "old";
    ASSERT_EQ(chmod(path("D").c_str(), mode), 0);
    EXPECT_EQ(save_file(path("D"), "new"), 0);
    struct stat st {};
    ASSERT_EQ(stat(path("D").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(read("D"), "new");
  }
  umask(mask);
}

TEST_F(Files, AReadOnlyFileIsNotReplaced) {
  std::ofstream(path("D")) << "old";
  ASSERT_EQ(chmod(path("D").c_str(), 0444), 0);
  EXPECT_EQ(save_file(path("D"), "new"), read_only_file);
  EXPECT_EQ(read("D"), "old");
  EXPECT_EQ(entries(), 1);
}

// A name that is a symbolic link saves into the file it points to, beside
// that file; the link stays a link.
TEST_F(Files, ALinkSavesIntoTheFileItPointsTo) {
  fs::create_directory(path("real"));
  std::ofstream(path("real/D")) << "old";
  ASSERT_EQ(chmod(path("real/D").c_str(), 0600), 0);
  fs::create_symlink("real/D", path("LINK"));
  fs::create_symlink("LINK", path("CHAIN"));
  fs::create_symlink("real/NEW", path("DANGLING"));
  fs::create_symlink("LOOP", path("LOOP"));

  EXPECT_EQ(save_file(path("CHAIN"), "new"), 0);
  EXPECT_TRUE(fs::is_symlink(path("LINK")));
  EXPECT_TRUE(fs::is_symlink(path("CHAIN")));
  EXPECT_EQ(read("real/D"), "new");
  EXPECT_EQ(fs::status(path("real/D")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(save_file(path("DANGLING"), "made"), 0);
  EXPECT_TRUE(fs::is_symlink(path("DANGLING")));
  EXPECT_EQ(read("real/NEW"), "made");
  EXPECT_EQ(save_file(path("LOOP"), "x"), ELOOP);
  // No temporary file is left anywhere.
  EXPECT_EQ(entries(), 5);
  EXPECT_EQ(std::distance(fs::directory_iterator(path("real")), fs::directory_iterator()), 2);
  // Refusing to replace, a link is a name that is there.
  EXPECT_EQ(save_file(path("DANGLING"), "x", Existing::refuse), EEXIST);
}

// Only a regular file is replaced: renaming over a FIFO, a socket or a device
// would put a plain file in its place (as root, one in place of /dev/null).
TEST_F(Files, SaveNeverReplacesAFifo) {
  ASSERT_EQ(mkfifo(path("FIFO").c_str(), 0600), 0);
  fs::create_symlink("FIFO", path("LINK"));
  for (const char* name : {"FIFO", "LINK"}) {
    EXPECT_EQ(save_file(path(name), "new"), not_regular_file) << name;
    EXPECT_TRUE(fs::is_fifo(path("FIFO"))) << name;
  }
  EXPECT_EQ(entries(), 2);  // no temporary file is left
  EXPECT_EQ(save_file(path("FIFO"), "new", Existing::refuse), EEXIST);
}

TEST_F(Files, ReadUpToStopsAtTheLimitOrTheEnd) {
  std::ofstream(path("F")) << "abcdef";
  for (auto [limit, expected] : {std::pair<size_t, const char*>{4, "abcd"}, {100, "abcdef"}}) {
    Fd fd(open(path("F").c_str(), O_RDONLY));
    std::string out = ">";
    EXPECT_EQ(read_up_to(fd.get(), limit, out), 0);
    EXPECT_EQ(out, std::string(">") + expected);
  }
  // Past what one read is given at first: every byte, in order.
  std::string big;
  for (int i = 0; i < 300000; ++i) big += static_cast<char>('a' + i % 26);
  std::ofstream(path("BIG")) << big;
  for (size_t limit : {size_t{250000}, size_t{300000}, size_t{1} << 22}) {
    Fd fd(open(path("BIG").c_str(), O_RDONLY));
    std::string out;
    EXPECT_EQ(read_up_to(fd.get(), limit, out), 0);
    EXPECT_EQ(out, big.substr(0, limit)) << limit;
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

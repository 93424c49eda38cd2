#include "os/folder_limit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "console/testing/temp_folder.h"
#include "os/capitals.h"

namespace volan::os {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

// A weaver's folder "w" holding 700 bytes (600 of them in a file of its
// state folder), with a limit of 1 KB.
class LimitedFolder : public test_support::InTempFolder {
 protected:
  void SetUp() override {
    InTempFolder::SetUp();
    fs::create_directories(path("w/.state/volan"));
    write_file(path("w/printer.txt"), std::string(100, 'p'));
    write_file(path("w/.state/volan/places.db"), std::string(600, 's'));
    limit("1024");
  }
  void TearDown() override {
    unsetenv("VOLAN_FOLDER");
    unsetenv("VOLAN_FOLDER_LIMIT");
    InTempFolder::TearDown();
  }
  void limit(const char* bytes) {
    setenv("VOLAN_FOLDER", path("w").c_str(), 1);
    setenv("VOLAN_FOLDER_LIMIT", bytes, 1);
  }
  long long held() {
    Fd fd(open(path("w").c_str(), O_RDONLY | O_DIRECTORY));
    return bytes_in_folder(fd.get());
  }
  int names_in_w() {
    return static_cast<int>(std::distance(fs::directory_iterator(path("w")), {}));
  }
};

TEST_F(LimitedFolder, ASaveThatWouldPassTheLimitIsRefusedAndTheOldFileStays) {
  EXPECT_EQ(save_file(path("w/a.wif"), std::string(324, 'a')), 0);  // 1024 exactly
  EXPECT_EQ(held(), 1024);
  struct Case {
    std::string name;
    std::size_t size;
    int result;
  } cases[] = {
      {"w/b.wif", 1, folder_full},  // a new file, one byte too many
      {"w/a.wif", 324, 0},          // replaced, the same size: no growth
      {"w/a.wif", 325, folder_full},
      {"w/a.wif", 24, 0},        // smaller
      {"w/a.wif", 324, 0},       // and back to the limit
      {"outside.wif", 5000, 0},  // not in the weaver's folder
      {"w/./a.wif", 400, folder_full},
  };
  for (const Case& c : cases) {
    std::string before = read_file(path(c.name));
    EXPECT_EQ(save_file(path(c.name), std::string(c.size, 'x')), c.result) << c.name << c.size;
    if (c.result == 0)
      EXPECT_EQ(read_file(path(c.name)).size(), c.size) << c.name;
    else
      EXPECT_EQ(read_file(path(c.name)), before) << c.name;
  }
  EXPECT_FALSE(fs::exists(path("w/b.wif")));
  EXPECT_EQ(names_in_w(), 3);  // printer.txt, a.wif, .state: no temporary file left
  EXPECT_EQ(reason(folder_full), "THE FOLDER IS FULL (1 KB)");
}

TEST_F(LimitedFolder, AFolderAlreadyPastItsLimitMayOnlyShrink) {
  limit("500");
  EXPECT_EQ(save_file(path("w/printer.txt"), std::string(50, 'p')), 0);
  EXPECT_EQ(save_file(path("w/printer.txt"), std::string(51, 'p')), folder_full);
  EXPECT_EQ(reason(folder_full), "THE FOLDER IS FULL (500 BYTES)");
  // A limit that is no number lets nothing grow.
  limit("256MB");
  EXPECT_EQ(save_file(path("w/new.wif"), "x"), folder_full);
  unsetenv("VOLAN_FOLDER_LIMIT");
  EXPECT_EQ(save_file(path("w/new.wif"), std::string(4096, 'x')), 0);
}

// Two programs saving into one folder at once (a browser's two tabs) take
// turns, so that both cannot pass the limit on the same count.
TEST_F(LimitedFolder, ASaveWaitsForAnotherProgramsSaveToTheFolder) {
  Fd other(open(path("w").c_str(), O_RDONLY | O_DIRECTORY));
  ASSERT_EQ(flock(other.get(), LOCK_EX), 0);
  std::atomic<bool> released{false};
  std::thread holder([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The other program's save is done: its file is there before the lock goes.
    write_file(path("w/theirs.wif"), std::string(300, 't'));
    released = true;
    flock(other.get(), LOCK_UN);
  });
  int saved = save_file(path("w/mine.wif"), std::string(300, 'm'));
  bool waited = released;
  holder.join();
  EXPECT_TRUE(waited);
  EXPECT_EQ(saved, folder_full);  // counted with theirs: 1000 + 300 bytes
  EXPECT_FALSE(fs::exists(path("w/mine.wif")));
}

TEST_F(LimitedFolder, TheFolderCountsItsFilesAndFoldersButNotWhatALinkLeadsTo) {
  write_file(path("big"), std::string(10000, 'b'));
  fs::create_symlink(path("big"), path("w/link"));
  fs::create_directory_symlink(dir_, path("w/.state/loop"));
  ASSERT_EQ(mkfifo(path("w/fifo").c_str(), 0600), 0);
  EXPECT_EQ(held(), 700);
  // A folder deeper than any the suite makes is not looked into.
  fs::create_directories(path("w/1/2/3/4/5/6/7/8/9"));
  write_file(path("w/1/2/3/4/5/6/7/8/in.txt"), "12345");
  write_file(path("w/1/2/3/4/5/6/7/8/9/past.txt"), "12345");
  EXPECT_EQ(held(), 705);
}

TEST(SizeWords, AsTheWeaverReadsThem) {
  struct {
    long long bytes;
    const char* words;
  } cases[] = {{256LL << 20, "256 MB"},
               {10 << 10, "10 KB"},
               {1000, "1000 BYTES"},
               {(1 << 20) + 1024, "1025 KB"},
               {0, "0 BYTES"}};
  for (const auto& c : cases) EXPECT_EQ(size_words(c.bytes), c.words) << c.bytes;
}

}  // namespace
}  // namespace volan::os

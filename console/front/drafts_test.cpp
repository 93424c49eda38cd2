#include "console/front/drafts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "console/testing/temp_folder.h"

namespace volan {
namespace {

using test_support::read_file;
using test_support::write_file;

// May 1, 2024, 09:30:05 in the local time zone.
std::time_t may_first() {
  std::tm when{};
  when.tm_year = 124;
  when.tm_mon = 4;
  when.tm_mday = 1;
  when.tm_hour = 9;
  when.tm_min = 30;
  when.tm_sec = 5;
  when.tm_isdst = -1;
  return std::mktime(&when);
}

TEST(DraftFileName, ProgramDateTimeAndCounter) {
  std::time_t t = may_first();
  std::tm when{};
  localtime_r(&t, &when);
  struct {
    std::string program;
    int counter;
    std::string expected;
  } cases[] = {
      {"TREVANS", 1, "TREVANS-20240501-093005.wif"},
      {"TREVANS", 2, "TREVANS-20240501-093005-2.wif"},
      {"LETTERDR", 12, "LETTERDR-20240501-093005-12.wif"},
      {"../X Y", 1, "___X_Y-20240501-093005.wif"},
      {"", 1, "DRAFT-20240501-093005.wif"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(draft_file_name(c.program, when, c.counter), c.expected) << c.program;
}

class DraftFolderTest : public test_support::InTempFolder {};

TEST_F(DraftFolderTest, NoFolderWritesNothingAndSucceeds) {
  DraftFolder none;
  std::string error, written;
  EXPECT_FALSE(none.keeps());
  EXPECT_TRUE(none.keep("TREVANS", "text", error, &written));
  EXPECT_EQ(error, "");
  EXPECT_EQ(written, "");
  EXPECT_EQ(files_in_dir(), 0u);
}

TEST_F(DraftFolderTest, EachDraftANewFileNothingReplaced) {
  DraftFolder folder(dir_.string(), may_first);
  std::string error, first, second, third;
  ASSERT_TRUE(folder.keep("TARKE", "one", error, &first)) << error;
  ASSERT_TRUE(folder.keep("TARKE", "two", error, &second)) << error;
  ASSERT_TRUE(folder.keep("TARKE", "three", error, &third)) << error;
  EXPECT_EQ(first, path("TARKE-20240501-093005.wif"));
  EXPECT_EQ(second, path("TARKE-20240501-093005-2.wif"));
  EXPECT_EQ(third, path("TARKE-20240501-093005-3.wif"));
  EXPECT_EQ(read_file(first), "one");
  EXPECT_EQ(read_file(second), "two");
  EXPECT_EQ(read_file(third), "three");
  EXPECT_EQ(files_in_dir(), 3u);  // no temporary file left behind
}

// A name already taken, by a file or by anything else, is passed over.
TEST_F(DraftFolderTest, TakenNamesArePassedOver) {
  write_file(path("TARKE-20240501-093005.wif"), "theirs");
  std::filesystem::create_directory(path("TARKE-20240501-093005-2.wif"));
  std::filesystem::create_symlink("nowhere", path("TARKE-20240501-093005-3.wif"));
  DraftFolder folder(dir_.string() + "/", may_first);
  std::string error, written;
  ASSERT_TRUE(folder.keep("TARKE", "ours", error, &written)) << error;
  EXPECT_EQ(written, path("TARKE-20240501-093005-4.wif"));
  EXPECT_EQ(read_file(path("TARKE-20240501-093005.wif")), "theirs");
  EXPECT_FALSE(std::filesystem::exists(path("nowhere")));
}

TEST_F(DraftFolderTest, AFolderThatCannotBeWrittenSaysWhy) {
  write_file(path("plain-file"), "");
  struct {
    std::string folder;
    std::string expected;
  } cases[] = {
      {path("missing"),
       "CANNOT WRITE A DRAFT TO " + path("missing") + ": NO SUCH FILE OR DIRECTORY"},
      {path("plain-file"), "CANNOT WRITE A DRAFT TO " + path("plain-file") + ": NOT A DIRECTORY"},
      // The folder's name is UTF-8 and the screen's text code page 437 (a
      // u with two dots is 0x81); a control character shows as "?".
      {path("Entw\xC3\xBCrfe"),
       "CANNOT WRITE A DRAFT TO " + path("Entw\x81rfe") + ": NO SUCH FILE OR DIRECTORY"},
      {path("two\nlines"),
       "CANNOT WRITE A DRAFT TO " + path("two?lines") + ": NO SUCH FILE OR DIRECTORY"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(DraftFolder(c.folder, may_first).keep("TARKE", "x", error)) << c.folder;
    EXPECT_EQ(error, c.expected);
  }
}

TEST_F(DraftFolderTest, AFolderWithoutWritePermission) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes anywhere";
  std::filesystem::create_directory(path("locked"));
  chmod(path("locked").c_str(), 0555);
  std::string error;
  EXPECT_FALSE(DraftFolder(path("locked"), may_first).keep("TARKE", "x", error));
  EXPECT_EQ(error, "CANNOT WRITE A DRAFT TO " + path("locked") + ": PERMISSION DENIED");
  chmod(path("locked").c_str(), 0755);
}

// The weaver's folder of a web session holds at most its limit: a draft
// that would pass it is not written, and the next one that fits is.
TEST_F(DraftFolderTest, AFullFolderTakesNoMoreDrafts) {
  setenv("VOLAN_FOLDER", dir_.c_str(), 1);
  setenv("VOLAN_FOLDER_LIMIT", "1024", 1);
  write_file(path("printer.txt"), std::string(1000, 'p'));
  DraftFolder folder(dir_.string(), may_first);
  std::string error, written;
  EXPECT_FALSE(folder.keep("TARKE", std::string(25, 'd'), error, &written));
  EXPECT_EQ(error, "CANNOT WRITE A DRAFT TO " + dir_.string() + ": THE FOLDER IS FULL (1 KB)");
  EXPECT_EQ(files_in_dir(), 1u);
  EXPECT_TRUE(folder.keep("TARKE", std::string(24, 'd'), error, &written)) << error;
  EXPECT_EQ(written, path("TARKE-20240501-093005.wif"));
  unsetenv("VOLAN_FOLDER");
  unsetenv("VOLAN_FOLDER_LIMIT");
}

TEST_F(DraftFolderTest, TheEnvironmentNamesTheFolder) {
  setenv("VOLAN_DRAFTS", dir_.c_str(), 1);
  EXPECT_EQ(DraftFolder::from_environment().folder(), dir_.string());
  setenv("VOLAN_DRAFTS", "", 1);
  EXPECT_FALSE(DraftFolder::from_environment().keeps());
  unsetenv("VOLAN_DRAFTS");
  EXPECT_FALSE(DraftFolder::from_environment().keeps());
}

}  // namespace
}  // namespace volan

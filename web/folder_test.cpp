// A session folder's files: what the page lists, downloads and uploads.
#include "web/folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "console/screen/image.h"
#include "console/testing/temp_folder.h"

namespace volan::web {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

class FolderTest : public test_support::InTempFolder {
 protected:
  void SetUp() override {
    InTempFolder::SetUp();
    folder_ = path("session");
    fs::create_directory(folder_);
  }
  std::string in(const std::string& name) { return folder_ + "/" + name; }
  std::string folder_;
};

// A file's time set, as if last changed `seconds` after 1970.
void changed_at(const std::string& path, long long seconds) {
  timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST_F(FolderTest, TheListHoldsTheFolderOwnRegularFilesTheNewestFirst) {
  std::string design = format_screen_image(0xB800, 0, std::string(4000, 'a'));
  write_file(in("printer.txt"), "A LINE\r\n");
  write_file(in("printer-20270103-041500.txt"), "");
  write_file(in("b.wif"), "[WIF]");
  write_file(in("a.DTX"), "@@");
  write_file(in("design"), design);
  write_file(in("notes.txt"), "text");
  write_file(in(".hidden.wif"), "[WIF]");
  write_file(path("outside.wif"), "[WIF]");
  fs::create_symlink(path("outside.wif"), in("link.wif"));
  fs::create_directory(in("folder.wif"));
  ASSERT_EQ(mkfifo(in("fifo.wif").c_str(), 0600), 0);
  for (const char* name : {"b.wif", "a.DTX", "design", "notes.txt"}) changed_at(in(name), 1000);
  changed_at(in("printer.txt"), 3000);
  changed_at(in("printer-20270103-041500.txt"), 2000);
  std::vector<FileEntry> expected = {
      {"printer.txt", 8, "pdf", 3000, false},
      {"printer-20270103-041500.txt", 0, "pdf", 2000, false},
      {"a.DTX", 2, "png", 1000, true},
      {"b.wif", 5, "png", 1000, true},
      {"design", static_cast<long long>(design.size()), "png", 1000, false},
      {"notes.txt", 4, "", 1000, false}};
  EXPECT_EQ(list_files(folder_), expected);
  EXPECT_TRUE(list_files(path("no-such-folder")).empty());
}

TEST_F(FolderTest, OnlyARegularFileIsReadAndNeverThroughALink) {
  write_file(in("plain.wif"), "[WIF]");
  write_file(path("outside.wif"), "[OUTSIDE]");
  fs::create_symlink(path("outside.wif"), in("link.wif"));
  std::string bytes;
  EXPECT_TRUE(has_file(folder_, "plain.wif"));
  EXPECT_TRUE(read_whole(in("plain.wif"), bytes));
  EXPECT_EQ(bytes, "[WIF]");
  EXPECT_FALSE(has_file(folder_, "link.wif"));
  bytes.clear();
  EXPECT_FALSE(read_whole(in("link.wif"), bytes));
  EXPECT_EQ(bytes, "");
  EXPECT_FALSE(has_file(folder_, "missing.wif"));
}

TEST_F(FolderTest, UploadsAreDraftsOrDesignsAndReplaceOnlyWhenAsked) {
  struct Case {
    const char* name;
    std::string bytes;
    bool replace;
    int status;
    const char* text;
  } cases[] = {
      {"new.wif", "[WIF]\r\n", false, 201, "SAVED\n"},
      {"new.wif", "[WIF] again", false, 409, "A FILE OF THAT NAME IS THERE\n"},
      {"new.wif", "[WIF] replaced", true, 201, "SAVED\n"},
      {"printer.txt", "x", true, 409, "THAT IS THE PRINTER'S FILE\n"},
      {"notes.txt", "hello", false, 415,
       "ONLY DRAFTS (.WIF, .DTX, .WPO) AND SAVED DESIGNS ARE TAKEN\n"},
      {"design", format_screen_image(0xB800, 0, "ab"), false, 201, "SAVED\n"},
      {"folder.wif", "[WIF]", true, 409, "THAT NAME IS NO PLAIN FILE HERE\n"},
      {"link.wif", "[WIF]", true, 409, "THAT NAME IS NO PLAIN FILE HERE\n"},
      {"link.wif", "[WIF]", false, 409, "A FILE OF THAT NAME IS THERE\n"},
  };
  fs::create_directory(in("folder.wif"));
  write_file(path("outside.wif"), "[OUTSIDE]");
  fs::create_symlink(path("outside.wif"), in("link.wif"));
  for (const Case& c : cases) {
    Answer a = save_upload(folder_, c.name, c.bytes, c.replace);
    EXPECT_EQ(a.status, c.status) << c.name;
    EXPECT_EQ(a.text, c.text) << c.name;
  }
  EXPECT_EQ(read_file(in("new.wif")), "[WIF] replaced");
  EXPECT_EQ(read_file(path("outside.wif")), "[OUTSIDE]");
  EXPECT_TRUE(fs::is_symlink(in("link.wif")));
  EXPECT_FALSE(fs::exists(in("printer.txt")));
}

}  // namespace
}  // namespace volan::web

// A session folder's files: what the page lists, downloads and uploads.
#include "web/folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "console/screen/image.h"
#include "console/testing/temp_folder.h"
#include "web/names.h"

namespace volan::web {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

class FolderTest : public test_support::InTempFolder {
 protected:
  void SetUp() override {
    InTempFolder::SetUp();
    path_ = path("session");
    fs::create_directory(path_);
  }
  std::string in(const std::string& name) { return path_ + "/" + name; }
  Folder folder() { return *Folder::open(path_); }
  Answer upload(const std::string& name, const std::string& bytes, bool replace,
                long long limit = 1 << 20) {
    return folder().save_upload(name, bytes, replace, limit);
  }
  std::string path_;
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
  EXPECT_EQ(folder().list(), expected);
  EXPECT_FALSE(Folder::open(path("no-such-folder")));
  // A link in place of the folder itself is not followed either.
  fs::create_directory_symlink(path_, path("link-folder"));
  EXPECT_FALSE(Folder::open(path("link-folder")));
}

TEST_F(FolderTest, ANameThatIsNotUtf8IsListedByAFormThatMapsBack) {
  struct Case {
    std::string bytes, listed;
  } cases[] = {
      {"caf\xe9.wif", "caf\xef\x9f\xa9.wif"},                              // Latin-1 é: U+F7E9
      {"caf\xc3\xa9.wif", "caf\xc3\xa9.wif"},                              // UTF-8 é: as it is
      {"\xc0\xae.wif", "\xef\x9f\x80\xef\x9e\xae.wif"},                    // an overlong '.'
      {"x\xef\x9f\xa9.wif", "x\xef\x9f\xaf\xef\x9e\x9f\xef\x9e\xa9.wif"},  // U+F7E9 itself
      {"cut\xe2\x82.wif", "cut\xef\x9f\xa2\xef\x9e\x82.wif"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(listed_name(c.bytes), c.listed) << c.bytes;
    EXPECT_EQ(name_from_page(c.listed), c.bytes) << c.bytes;
    write_file(in(c.bytes), "[WIF]");
  }
  std::vector<FileEntry> files = folder().list();
  ASSERT_EQ(files.size(), std::size(cases));
  for (const FileEntry& f : files) {
    for (std::size_t at = 0, n = 0; at < f.name.size(); at += n) {
      char32_t code = 0;
      n = utf8_character(f.name, at, code);
      ASSERT_GT(n, 0u) << f.name << " is not UTF-8 at " << at;
    }
    os::Fd fd;
    struct stat st {};
    EXPECT_EQ(folder().open_file(name_from_page(f.name), fd, st), 0) << f.name;
  }
}

TEST_F(FolderTest, OnlyARegularFileIsOpenedAndNeverThroughALink) {
  write_file(in("plain.wif"), "[WIF]");
  write_file(path("outside.wif"), "[OUTSIDE]");
  fs::create_symlink(path("outside.wif"), in("link.wif"));
  fs::create_directory(in("folder.wif"));
  os::Fd fd;
  struct stat st {};
  std::string bytes;
  ASSERT_EQ(folder().open_file("plain.wif", fd, st), 0);
  EXPECT_EQ(os::read_up_to(fd.get(), 100, bytes), 0);
  EXPECT_EQ(bytes, "[WIF]");
  EXPECT_EQ(st.st_size, 5);
  EXPECT_EQ(folder().open_file("link.wif", fd, st), ELOOP);
  EXPECT_EQ(folder().open_file("folder.wif", fd, st), os::not_regular_file);
  EXPECT_EQ(folder().open_file("missing.wif", fd, st), ENOENT);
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
      {"fresh.wif", "[WIF]", true, 201, "SAVED\n"},
      {"printer.txt", "x", true, 409, "THAT IS THE PRINTER'S FILE\n"},
      {"notes.txt", "hello", false, 415,
       "ONLY DRAFTS (.WIF, .DTX, .WPO) AND SAVED DESIGNS ARE TAKEN\n"},
      {"design", format_screen_image(0xB800, 0, "ab"), false, 201, "SAVED\n"},
      {"folder.wif", "[WIF]", true, 409, "THAT NAME IS NO PLAIN FILE HERE\n"},
      {"link.wif", "[WIF]", true, 409, "THAT NAME IS NO PLAIN FILE HERE\n"},
      {"link.wif", "[WIF]", false, 409, "A FILE OF THAT NAME IS THERE\n"},
      {"kept.wif", "[WIF] new", true, 409, "THE FILE IS READ-ONLY\n"},
  };
  fs::create_directory(in("folder.wif"));
  write_file(path("outside.wif"), "[OUTSIDE]");
  fs::create_symlink(path("outside.wif"), in("link.wif"));
  write_file(in("kept.wif"), "[WIF] kept");
  fs::permissions(in("kept.wif"), fs::perms::owner_read);
  for (const Case& c : cases) {
    Answer a = upload(c.name, c.bytes, c.replace);
    EXPECT_EQ(a.status, c.status) << c.name;
    EXPECT_EQ(a.text, c.text) << c.name;
  }
  EXPECT_EQ(read_file(in("new.wif")), "[WIF] replaced");
  EXPECT_EQ(read_file(in("kept.wif")), "[WIF] kept");
  EXPECT_EQ(read_file(path("outside.wif")), "[OUTSIDE]");
  EXPECT_TRUE(fs::is_symlink(in("link.wif")));
  EXPECT_FALSE(fs::exists(in("printer.txt")));
  // Nothing half-made is left in the folder.
  for (const auto& e : fs::directory_iterator(path_))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

TEST_F(FolderTest, AReplacedFileKeepsItsPermissions) {
  write_file(in("shared.wif"), "[WIF] old");
  fs::permissions(in("shared.wif"), fs::perms::owner_read | fs::perms::owner_write |
                                        fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(upload("shared.wif", "[WIF] new", true).status, 201);
  EXPECT_EQ(fs::status(in("shared.wif")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
}

TEST_F(FolderTest, AnUploadThatWouldPassTheFolderLimitIsRefused) {
  write_file(in("printer.txt"), std::string(500, 'p'));
  // The programs' state folder counts too.
  fs::create_directories(in(".state/volan"));
  write_file(in(".state/volan/places.db"), std::string(100, 's'));
  EXPECT_EQ(folder().bytes_held(), 600);
  EXPECT_EQ(upload("a.wif", std::string(424, 'a'), false, 1024).status, 201);
  Answer over = upload("b.wif", "x", false, 1024);
  EXPECT_EQ(over.status, 507);
  EXPECT_EQ(over.text, "THE FOLDER HOLDS AT MOST 1 KB: THIS FILE WOULD PASS IT\n");
  EXPECT_FALSE(fs::exists(in("b.wif")));
  // A file replaced counts once.
  EXPECT_EQ(upload("a.wif", std::string(424, 'a'), true, 1024).status, 201);
  EXPECT_EQ(upload("a.wif", std::string(425, 'a'), true, 1024).status, 507);
}

// A program saving into the folder holds its lock (os::take_folder_room):
// the server does not wait, and the page is asked to try again.
TEST_F(FolderTest, AnUploadWhileAProgramSavesIsAskedAgain) {
  os::Fd program(open(path_.c_str(), O_RDONLY | O_DIRECTORY));
  ASSERT_EQ(flock(program.get(), LOCK_EX), 0);
  Answer busy = upload("a.wif", "[WIF]", false);
  EXPECT_EQ(busy.status, 503);
  EXPECT_EQ(busy.text, "A PROGRAM IS SAVING INTO THE FOLDER: TRY AGAIN\n");
  EXPECT_FALSE(fs::exists(in("a.wif")));
  flock(program.get(), LOCK_UN);
  EXPECT_EQ(upload("a.wif", "[WIF]", false).status, 201);
  // The server lets the lock go once it has saved.
  EXPECT_EQ(flock(program.get(), LOCK_EX | LOCK_NB), 0);
}

}  // namespace
}  // namespace volan::web

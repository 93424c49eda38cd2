/*
 * Runs the console's text-file calls inside a scripted console against real files, folders, pipes
 * and links in a temporary folder. Results are copied out of the script by reference and checked
 * after it ends, first the message and then what is on disk. The second fixture switches on the
 * program-wide confinement of names, calls the name check directly as well as through the console,
 * and must switch it off again because the flag outlives a test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/console.h"
#include "console/file_names.h"
#include "console/testing/scripted.h"
#include "console/testing/temp_folder.h"

namespace volan {
namespace {

class TextFiles : public test_support::InTempFolder {
 protected:
  std::string read(const std::string& name) const { return test_support::read_file(path(name)); }
  void write(const std::string& name, const std::string& bytes) const {
    test_support::write_file(path(name), bytes);
  }
  // A folder counts as an entry too (see the TAKEN case), so an exact count shows up a temporary
  // file that a save left behind.
  size_t entries() const { return files_in_dir(); }
  // Runs one console operation, as a program would.
  template <typename F>
  static void on_console(F f) {
    run_script([&](Console& c) { f(c); });
  }
};

TEST_F(TextFiles, ReadsAWholeFileUpToTheLimit) {
  // The explicit length keeps the zero byte in the middle: 7 + 13 bytes for the two lines, 1 for
  // the zero, 3 for "end" and 1 for the literal's own closing zero make 25. The limit below is
  // also 25, so this is the largest file that may still be read.
  write("ROSE.WIF", std::string("[WIF]\r\nVersion=1.1\r\n\0end", 25));
  FileResult r;
  on_console([&](Console& c) { r = c.read_text_file(path("ROSE.WIF"), 25); });
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.text, std::string("[WIF]\r\nVersion=1.1\r\n\0end", 25));
}

TEST_F(TextFiles, RefusalsSayWhy) {
  // One byte over the limit of 10 used below, so the size alone refuses it before anything is
  // read.
  write("BIG", std::string(11, 'x'));
  ASSERT_EQ(mkdir(path("FOLDER").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(path("PIPE").c_str(), 0644), 0);
  struct Case {
    std::string name;
    std::string message;
  } cases[] = {
      {path("NONE"), "CANNOT OPEN " + path("NONE") + ": NO SUCH FILE OR DIRECTORY"},
      {path("FOLDER"), "CANNOT OPEN " + path("FOLDER") + ": IS A DIRECTORY"},
      // A pipe with no writer would block a plain open or read for ever.
      {path("PIPE"), "CANNOT OPEN " + path("PIPE") + ": NOT A REGULAR FILE"},
      {"/dev/null", "CANNOT OPEN /dev/null: NOT A REGULAR FILE"},
      {path("BIG"), path("BIG") + " IS TOO LARGE (MORE THAN 10 BYTES)"},
      {"", "PLEASE TYPE A FILE NAME"},
      {path("BIG") + std::string(1, '\0') + "X", "A FILE NAME CANNOT HOLD CHARACTER 0"},
  };
  for (const Case& c : cases) {
    FileResult r;
    on_console([&](Console& con) { r = con.read_text_file(c.name, 10); });
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.message, c.message);
    // A refusal carries no partial text, whatever stopped the read.
    EXPECT_EQ(r.text, "");
  }
}

TEST_F(TextFiles, SaveWritesANewFileAndLeavesNothingElse) {
  FileResult r;
  on_console([&](Console& c) { r = c.save_text_file(path("NEW.WIF"), "[WIF]\r\n", false); });
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(read("NEW.WIF"), "[WIF]\r\n");
  // The count of 1 is the saved file itself.
  EXPECT_EQ(entries(), 1u);
}

TEST_F(TextFiles, AnExistingFileIsReplacedOnlyWhenAsked) {
  write("OLD.WIF", "old");
  bool exists = false;
  FileResult kept, replaced;
  // Without leave to replace, the save must fail on the existing name and leave the old bytes
  // alone; the same call with true then succeeds.
  on_console([&](Console& c) {
    exists = c.file_exists(path("OLD.WIF"));
    kept = c.save_text_file(path("OLD.WIF"), "new", false);
  });
  EXPECT_TRUE(exists);
  EXPECT_FALSE(kept.ok);
  EXPECT_EQ(kept.message, "CANNOT SAVE " + path("OLD.WIF") + ": FILE EXISTS");
  EXPECT_EQ(read("OLD.WIF"), "old");
  EXPECT_EQ(entries(), 1u);
  on_console([&](Console& c) { replaced = c.save_text_file(path("OLD.WIF"), "new", true); });
  ASSERT_TRUE(replaced.ok) << replaced.message;
  EXPECT_EQ(read("OLD.WIF"), "new");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(TextFiles, AFailedSaveKeepsTheOldFileAndSaysWhy) {
  FileResult r;
  // Replacing is allowed in both saves here, so the refusals come from the missing parent folder
  // and from the folder standing at the name, not from the rule about existing files.
  on_console([&](Console& c) { r = c.save_text_file(path("NO/SUCH/FOLDER.WIF"), "x", true); });
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "CANNOT SAVE " + path("NO/SUCH/FOLDER.WIF") + ": NO SUCH FILE OR DIRECTORY");
  ASSERT_EQ(mkdir(path("TAKEN").c_str(), 0755), 0);
  on_console([&](Console& c) { r = c.save_text_file(path("TAKEN"), "x", true); });
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "CANNOT SAVE " + path("TAKEN") + ": IS A DIRECTORY");
  EXPECT_EQ(entries(), 1u);  // no temporary file left behind
}

// A typed name is code page 437 (here "caf" and 130, e acute): the file
// system gets it in UTF-8, and messages show it as typed.
TEST_F(TextFiles, NamesBeyondAsciiAreUtf8OnDisk) {
  FileResult saved, read;
  bool exists = false;
  on_console([&](Console& c) {
    // Byte 0x82 is e acute in code page 437 and becomes the two bytes C3 A9 on disk.
    saved = c.save_text_file(path("caf\x82.wif"), "[WIF]", false);
    exists = c.file_exists(path("caf\x82.wif"));
    read = c.read_text_file(path("caf\x82.wif"), 100);
  });
  ASSERT_TRUE(saved.ok) << saved.message;
  EXPECT_TRUE(exists);
  EXPECT_EQ(read.text, "[WIF]");
  // Reads by the UTF-8 name, past the console, to prove what the file system holds. The local
  // result hides the fixture's method, hence this->.
  EXPECT_EQ(this->read("caf\xc3\xa9.wif"), "[WIF]");
  FileResult missing;
  on_console([&](Console& c) { missing = c.read_text_file(path("ros\x82"), 100); });
  EXPECT_EQ(missing.message, "CANNOT OPEN " + path("ros\x82") + ": NO SUCH FILE OR DIRECTORY");
}

TEST_F(TextFiles, AReadOnlyFileIsNotReplaced) {
  write("OLD.WIF", "old");
  // Renaming over a file needs write permission on its folder only, so the file's own mode has to
  // be respected separately for this save to be refused.
  ASSERT_EQ(chmod(path("OLD.WIF").c_str(), 0444), 0);
  FileResult r;
  on_console([&](Console& c) { r = c.save_text_file(path("OLD.WIF"), "new", true); });
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "CANNOT SAVE " + path("OLD.WIF") + ": THE FILE IS READ-ONLY");
  EXPECT_EQ(read("OLD.WIF"), "old");
}

TEST_F(TextFiles, AFifoIsNotReplaced) {
  ASSERT_EQ(mkfifo(path("PIPE").c_str(), 0600), 0);
  FileResult r;
  on_console([&](Console& c) { r = c.save_text_file(path("PIPE"), "new", true); });
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "CANNOT SAVE " + path("PIPE") + ": NOT A REGULAR FILE");
  // The message alone would not show that the pipe survived; lstat confirms that the name still
  // belongs to a FIFO and not to a new regular file.
  struct stat st {};
  ASSERT_EQ(lstat(path("PIPE").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(TextFiles, ADanglingLinkCountsAsAnExistingName) {
  // The link's target does not exist, so a check that followed links would call the name free.
  // file_exists uses lstat, which sees the link itself.
  ASSERT_EQ(symlink("nowhere", path("LINK").c_str()), 0);
  bool exists = false;
  on_console([&](Console& c) { exists = c.file_exists(path("LINK")); });
  EXPECT_TRUE(exists);
}

// Under the web server a typed name reaches only the working folder.
class ConfinedNames : public TextFiles {
 protected:
  void SetUp() override {
    TextFiles::SetUp();
    confine_names_to_working_folder(true);
  }
  // Left on, the flag would change later tests in the same process: "/dev/null" would be refused
  // with PERMISSION DENIED instead of NOT A REGULAR FILE.
  void TearDown() override {
    confine_names_to_working_folder(false);
    TextFiles::TearDown();
  }
};

TEST_F(ConfinedNames, NamesLeadingOutAreRefused) {
  // Bare names and path() must mean the same folder here, so the test relies on the working folder
  // being the temporary one.
  ASSERT_EQ(mkdir("sub", 0755), 0);
  write("sub/in.wif", "[WIF]");
  write("in.wif", "[WIF]");
  ASSERT_EQ(symlink("/etc", "out"), 0);
  ASSERT_EQ(symlink("sub", "inner"), 0);
  // A link to nothing has no real path to compare, so it counts as leading out.
  ASSERT_EQ(symlink("/nonexistent-volan", "nowhere"), 0);
  // An absolute target is fine for a link as long as its real path lies inside; only the typed
  // name itself may not be absolute.
  ASSERT_EQ(symlink(path("sub/in.wif").c_str(), "absolute-inside"), 0);
  struct Case {
    const char* name;
    bool out;
  } cases[] = {
      {"in.wif", false},          {"sub/in.wif", false},   {"inner/in.wif", false},
      {"absolute-inside", false}, {"new.wif", false},      {"./in.wif", false},
      {"/etc/hostname", true},    {"../in.wif", true},     {"sub/../../x", true},
      {"sub/..", true},           {"out/hostname", true},  {"out", true},
      {"nowhere", true},          {"inner/../../x", true},
  };
  // A ".." part is refused without working out where it ends, so "sub/.." is out although it names
  // the working folder itself. "out/hostname" already fails at its first part, a link whose real
  // path is outside, while "new.wif" passes because nothing there is a link.
  for (const Case& c : cases) EXPECT_EQ(leads_out_of_folder(c.name), c.out) << c.name;
  confine_names_to_working_folder(false);
  EXPECT_FALSE(leads_out_of_folder("/etc/hostname"));
}

TEST_F(ConfinedNames, TheConsoleRefusesThemWithItsFileMessage) {
  ASSERT_EQ(symlink("/etc", "out"), 0);
  FileResult read, saved, ok;
  // Starts as true, so that the false expected below can only come from the call.
  bool exists = true;
  on_console([&](Console& c) {
    read = c.read_text_file("/etc/hostname", 1000);
    saved = c.save_text_file("out/volan-test.wif", "[WIF]", false);
    // This names the temporary folder by way of its parent. It does exist, so only the confinement
    // can make the answer false.
    exists = c.file_exists("../" + dir_.filename().string());
    ok = c.save_text_file("mine.wif", "[WIF]", false);
  });
  EXPECT_EQ(read.message, "CANNOT OPEN /etc/hostname: PERMISSION DENIED");
  EXPECT_FALSE(saved.ok);
  EXPECT_NE(saved.message.find("PERMISSION DENIED"), std::string::npos) << saved.message;
  EXPECT_FALSE(exists);
  EXPECT_TRUE(ok.ok) << ok.message;
  EXPECT_EQ(this->read("mine.wif"), "[WIF]");
  // Looks in the link's target directly, in case the save was reported as refused but had still
  // written through the link.
  struct stat st {};
  EXPECT_NE(lstat("/etc/volan-test.wif", &st), 0);
}

}  // namespace
}  // namespace volan

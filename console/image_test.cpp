/*
 * Checks saving and loading of screen images against real files in a temporary folder. Each test
 * runs small programs through run_script, which hands them a Console, then looks at the results
 * they kept, the files on disk or the screen at the end of the run. A saved image is a 7-byte
 * header followed by the memory bytes, 16384 of them for the full memory. Tests of loading either
 * save an image first or write its bytes by hand.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "console/console.h"
#include "console/testing/scripted.h"
#include "console/testing/temp_folder.h"

namespace volan {
namespace {

class ImageFiles : public test_support::InTempFolder {
 protected:
  std::string read(const std::string& name) const { return test_support::read_file(path(name)); }
  void write(const std::string& name, const std::string& bytes) const {
    test_support::write_file(path(name), bytes);
  }
  // The marker byte, segment 0xB800, offset 0 and the length, each number low byte first: 16385 is
  // 0x4001 and ends as 01 40. The explicit count of 5 keeps the zero bytes, at which a plain
  // literal would end.
  static std::string header(int length) {
    return std::string("\xFD\x00\xB8\x00\x00", 5) + static_cast<char>(length & 0xFF) +
           static_cast<char>(length >> 8);
  }
};

// Neighbouring bytes differ and, 7 being odd, each run of 256 goes through every byte value: 3,
// 10, 17 and so on, with byte 37 wrapping from 262 to 6. A shifted or dropped byte therefore
// shows.
Screen design_screen() {
  Screen s;
  s.width = 40;
  for (int i = 0; i < memory_size; ++i) s.memory[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return s;
}

TEST_F(ImageFiles, SaveWritesHeaderAndTheWholeMemory) {
  ScriptOptions o;
  o.screen = design_screen();
  ImageResult result;
  run_script([&](Console& c) { result = c.save_screen_image(path("ROSE"), 0xB800, 0, 16384); }, {},
             o);
  ASSERT_TRUE(result.ok) << result.message;
  std::string bytes = read("ROSE");
  ASSERT_EQ(bytes.size(), 7u + 16384u);
  EXPECT_EQ(bytes.substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\x00\x40", 7));
  EXPECT_EQ(bytes.substr(7), std::string(o.screen.memory.begin(), o.screen.memory.end()));
}

// A name typed with characters beyond ASCII arrives in code page 437 (130
// is e acute); the file system gets it in UTF-8, and messages show it as typed.
TEST_F(ImageFiles, TypedNamesAreUtf8InTheFileSystem) {
  ScriptOptions o;
  o.screen = design_screen();
  ImageResult saved;
  run_script([&](Console& c) { saved = c.save_screen_image(path("caf\x82"), 0xB800, 0, 16384); },
             {}, o);
  ASSERT_TRUE(saved.ok) << saved.message;
  EXPECT_EQ(read("caf\xC3\xA9").size(), 7u + 16384u);
  EXPECT_EQ(files_in_dir(), 1u);

  ImageResult loaded, missing;
  ScriptRun run = run_script([&](Console& c) {
    loaded = c.load_screen_image(path("caf\x82"), 0xB800, 0);
    missing = c.load_screen_image("na\xEFve", 0xB800, 0);
  });
  EXPECT_TRUE(loaded.ok) << loaded.message;
  // The failed load came after the good one, so this also shows that it changed nothing.
  EXPECT_EQ(run.screen.memory, o.screen.memory);
  EXPECT_EQ(missing.message, "CANNOT OPEN na\xEFve: NO SUCH FILE OR DIRECTORY");
}

TEST_F(ImageFiles, RoundTripRestoresEveryCellAndLeavesTheCursor) {
  ScriptOptions o;
  o.screen = design_screen();
  run_script([&](Console& c) { c.save_screen_image(path("D"), 0xB800, 0, 16384); }, {}, o);
  ImageResult result;
  ScriptRun loaded = run_script([&](Console& c) {
    // locate counts from 1 and the screen from 0: row 20, column 1 is row 19, column 0 below.
    c.locate(20, 1);
    result = c.load_screen_image(path("D"), 0xB800, 0);
  });
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(loaded.screen.memory, o.screen.memory);
  EXPECT_EQ(loaded.screen.row, 19);
  EXPECT_EQ(loaded.screen.column, 0);
}

TEST_F(ImageFiles, ReplacingKeepsNoTemporaryFiles) {
  write("D", "old contents");
  ScriptRun r =
      run_script([&](Console& c) { c.save_screen_image(path("D"), 0xB800, 0, 16384); }, {});
  EXPECT_EQ(read("D").size(), 7u + 16384u);
  EXPECT_EQ(files_in_dir(), 1u);
}

// The temporary file beside the design must not be what makes a long name
// fail: every name the folder takes can be saved.
TEST_F(ImageFiles, TheLongestNameAFolderTakesCanBeSaved) {
  // 255 bytes is the usual limit for one name on Linux, so 256 below must fail. A temporary name
  // made by adding to the full name would already fail at 255.
  for (size_t length : {200u, 250u, 255u}) {
    std::string name(length, 'N');
    ImageResult result;
    run_script([&](Console& c) { result = c.save_screen_image(path(name), 0xB800, 0, 16384); });
    EXPECT_TRUE(result.ok) << length << ": " << result.message;
    EXPECT_EQ(read(name).size(), 7u + 16384u) << length;
  }
  ImageResult too_long;
  run_script([&](Console& c) {
    too_long = c.save_screen_image(path(std::string(256, 'N')), 0xB800, 0, 16384);
  });
  EXPECT_FALSE(too_long.ok);
  EXPECT_NE(too_long.message.find("FILE NAME TOO LONG"), std::string::npos) << too_long.message;
  EXPECT_EQ(files_in_dir(), 3u);
}

TEST_F(ImageFiles, FailedSaveLeavesTheOldFileAndSaysWhy) {
  ImageResult missing;
  run_script([&](Console& c) { missing = c.save_screen_image(path("nodir/D"), 0xB800, 0, 16384); },
             {});
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.message.find("NO SUCH FILE"), std::string::npos) << missing.message;

  ImageResult empty;
  run_script([&](Console& c) { empty = c.save_screen_image("", 0xB800, 0, 16384); }, {});
  EXPECT_FALSE(empty.ok);

  if (geteuid() != 0) {  // root writes into read-only folders regardless
    write("D", "old");
    // D itself stays writable; only the folder refuses new entries. A save that wrote straight
    // into D would get through and lose the old text.
    chmod(dir_.c_str(), 0555);
    ImageResult ro;
    run_script([&](Console& c) { ro = c.save_screen_image(path("D"), 0xB800, 0, 16384); }, {});
    // Restored before the checks, since files cannot be removed from a read-only folder.
    chmod(dir_.c_str(), 0755);
    EXPECT_FALSE(ro.ok);
    EXPECT_EQ(read("D"), "old");
  }
}

// Nothing reads from the pipe, so a save that simply opened it for writing would hang here. lstat
// looks at the name itself, to show that the pipe is still there.
TEST_F(ImageFiles, AFifoIsNotReplaced) {
  ASSERT_EQ(mkfifo(path("PIPE").c_str(), 0600), 0);
  ImageResult r;
  run_script([&](Console& c) { r = c.save_screen_image(path("PIPE"), 0xB800, 0, 16384); }, {});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "CANNOT SAVE " + path("PIPE") + ": NOT A REGULAR FILE");
  struct stat st {};
  ASSERT_EQ(lstat(path("PIPE").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Each cell is a character byte and then its attribute, so four bytes fill two cells; the third
// keeps its blank and attribute 7.
TEST_F(ImageFiles, ShortLengthFillsOnlyThatMany) {
  write("S", header(4) + std::string("\xDB\x1E\xDB\x11", 4));
  ImageResult result;
  ScriptRun r = run_script([&](Console& c) { result = c.load_screen_image(path("S"), 0xB800, 0); });
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(r.screen.attr_at(0, 0), 0x1E);
  EXPECT_EQ(r.screen.attr_at(0, 1), 0x11);
  EXPECT_EQ(r.screen.char_at(0, 2), blank);
  EXPECT_EQ(r.screen.attr_at(0, 2), 7);
}

TEST_F(ImageFiles, BadFilesAreRefusedAndTouchNothing) {
  // Right in size and address; only the first byte is wrong.
  write("marker", std::string("\xFE\x00\xB8\x00\x00\x00\x40", 7) + std::string(16384, 'x'));
  // One byte past the full memory, which the length field can still express.
  write("oversize", header(16385) + std::string(16385, 'x'));
  write("truncated", header(16384) + std::string(100, 'x'));
  write("empty", "");
  write("tiny", "\xFD\x00");
  struct {
    const char* name;
    const char* says;
  } cases[] = {
      {"marker", "IS NOT A SAVED DESIGN"},
      {"oversize", "TOO LARGE"},
      {"truncated", "INCOMPLETE"},
      {"empty", "IS NOT A SAVED DESIGN"},
      {"tiny", "IS NOT A SAVED DESIGN"},
      {"absent", "CANNOT OPEN"},
      {"", "NAME"},
  };
  for (const auto& c : cases) {
    ImageResult result;
    // The empty name must stay empty to reach the refusal for a missing name; joined to the folder
    // it would name something.
    std::string name = *c.name ? path(c.name) : "";
    ScriptRun r =
        run_script([&](Console& con) { result = con.load_screen_image(name, 0xB800, 0); });
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_NE(result.message.find(c.says), std::string::npos) << c.name << ": " << result.message;
    EXPECT_EQ(r.screen.memory, Screen{}.memory) << c.name;
  }
  // A folder is no design either.
  ImageResult folder;
  run_script([&](Console& con) { folder = con.load_screen_image(dir_.string(), 0xB800, 0); });
  EXPECT_FALSE(folder.ok);
}

}  // namespace
}  // namespace volan

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "console/testing/temp_folder.h"
#include "draft/wif.h"

namespace volan::draft {
namespace {

class WifFile : public test_support::InTempFolder {
 protected:
  // The folder's names, sorted: what a save left behind.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::string contents(const std::string& p) { return test_support::read_file(p); }
  static void write(const std::string& p, const std::string& text) {
    test_support::write_file(p, text);
  }
};

Draft twill() {
  Draft d;
  d.title = "Twill";
  d.program = "TEST";
  d.harnesses = 4;
  d.treadles = 4;
  d.threading = {1, 2, 4, 8};
  d.tieup = {3, 6, 12, 9};
  d.picks = {1, 2, 4, 8};
  d.warp_colours.assign(4, default_warp_colour);
  d.weft_colours.assign(4, default_weft_colour);
  return d;
}

TEST_F(WifFile, SavedReadsBackAndLeavesNothingElse) {
  WriteResult w = save_wif(twill(), path("twill.wif"));
  ASSERT_TRUE(w.ok) << w.reason;
  EXPECT_EQ(names(), (std::vector<std::string>{"twill.wif"}));
  EXPECT_EQ(contents(path("twill.wif")), format_wif(twill()));
  ReadResult r = read_wif_file(path("twill.wif"));
  ASSERT_TRUE(r.draft) << describe(r.refusal, "twill.wif");
  EXPECT_TRUE(*r.draft == twill());
}

TEST_F(WifFile, AnExistingFileIsReplacedOnlyWhenAsked) {
  write(path("old.wif"), "kept");
  WriteResult w = save_wif(twill(), path("old.wif"));
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(w.reason, "CANNOT WRITE " + path("old.wif") + ": FILE EXISTS");
  EXPECT_EQ(contents(path("old.wif")), "kept");
  EXPECT_EQ(names(), (std::vector<std::string>{"old.wif"}));

  w = save_wif(twill(), path("old.wif"), true);
  ASSERT_TRUE(w.ok) << w.reason;
  EXPECT_EQ(contents(path("old.wif")), format_wif(twill()));
  EXPECT_EQ(names(), (std::vector<std::string>{"old.wif"}));
}

TEST_F(WifFile, ADanglingLinkIsNotWrittenThrough) {
  ASSERT_EQ(symlink(path("elsewhere").c_str(), path("link.wif").c_str()), 0);
  EXPECT_FALSE(save_wif(twill(), path("link.wif")).ok);
  EXPECT_EQ(names(), (std::vector<std::string>{"link.wif"}));
}

TEST_F(WifFile, TheModeIsANewFilesMode) {
  for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
    mode_t old = umask(mask);
    std::string p = path("mode" + std::to_string(mask) + ".wif");
    WriteResult w = save_wif(twill(), p);
    umask(old);
    ASSERT_TRUE(w.ok) << w.reason;
    struct stat st;
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << mask;
  }
}

TEST_F(WifFile, AFolderThatCannotBeWrittenIsAReason) {
  WriteResult w = save_wif(twill(), path("missing/twill.wif"));
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(w.reason, "CANNOT WRITE " + path("missing/twill.wif") + ": NO SUCH FILE OR DIRECTORY");
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(dir_.c_str(), 0500), 0);
    w = save_wif(twill(), path("twill.wif"));
    chmod(dir_.c_str(), 0700);
    EXPECT_EQ(w.reason, "CANNOT WRITE " + path("twill.wif") + ": PERMISSION DENIED");
  }
  EXPECT_TRUE(names().empty());
}

TEST_F(WifFile, ReadsOnlyARegularFileAndNeverWaits) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);  // no writer: an open would wait
  mkdir(path("folder").c_str(), 0700);
  struct Case {
    std::string path;
    const char* refusal;
  } cases[] = {
      {path("fifo"), "IT IS NOT A REGULAR FILE"},
      {"/dev/zero", "IT IS NOT A REGULAR FILE"},
      {path("folder"), "IT IS A FOLDER, NOT A FILE"},
      {path("none.wif"), "CANNOT OPEN IT: NO SUCH FILE OR DIRECTORY"},
  };
  for (const Case& c : cases) {
    ReadResult r = read_wif_file(c.path);
    EXPECT_FALSE(r.draft) << c.path;
    EXPECT_EQ(describe(r.refusal, "f"), std::string("f: ") + c.refusal) << c.path;
  }
}

TEST_F(WifFile, AFileOverTheLimitIsRefusedUnread) {
  std::string text = format_wif(twill());
  write(path("big.wif"), text + std::string(max_wif_bytes + 1 - text.size(), '\n'));
  EXPECT_EQ(describe(read_wif_file(path("big.wif")).refusal, "big.wif"),
            "big.wif: THE FILE IS LARGER THAN 10 MB");
  write(path("full.wif"), text + std::string(max_wif_bytes - text.size(), '\n'));
  EXPECT_TRUE(read_wif_file(path("full.wif")).draft);
}

TEST_F(WifFile, RefusalsInsideTheFileNameTheLine) {
  write(path("bad.wif"), "[WEAVING]\r\nShafts=4\r\n[THREADING]\r\n1=-1\r\n");
  EXPECT_EQ(describe(read_wif_file(path("bad.wif")).refusal, "bad.wif"),
            "bad.wif: LINE 4 [THREADING]: HARNESS -1 IS NOT A HARNESS NUMBER");
}

}  // namespace
}  // namespace volan::draft

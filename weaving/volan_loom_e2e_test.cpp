// volan-loom in a real terminal, as a weaver sees it: woven by key, the
// place kept across runs and found for a copy, a simulated loom asking for
// picks and pulled out and put back, a draft the loom cannot weave, and the
// shell's errors.
#include <gtest/gtest.h>

#include "loom/testing/simulator.h"
#include "tests/tmux_terminal.h"

namespace volan::weaving {
namespace {

using test_support::program;
using test_support::slurp;
using test_support::Terminal;

const char* twill_wif =
    "[WIF]\nVersion=1.1\nDate=January 3, 2027\nDevelopers=volan\nSource Program=test\n"
    "[CONTENTS]\nWEAVING=yes\nWARP=yes\nWEFT=yes\nTHREADING=yes\nTIEUP=yes\nTREADLING=yes\n"
    "TEXT=yes\n[TEXT]\nTitle=Rose twill\n[WEAVING]\nShafts=4\nTreadles=4\nRising Shed=yes\n"
    "[WARP]\nThreads=8\n[WEFT]\nThreads=6\n"
    "[THREADING]\n1=1\n2=2\n3=3\n4=4\n5=3\n6=2\n7=1\n8=2\n"
    "[TIEUP]\n1=1,2\n2=2,3\n3=3,4\n4=4,1\n"
    "[TREADLING]\n1=1\n2=2\n3=3\n4=4\n5=3\n6=2\n";

// The weaver's folders in the terminal's own folder.
const std::string homes = "XDG_STATE_HOME=\\$PWD/state XDG_CONFIG_HOME=\\$PWD/config";

TEST(VolanLoom, WovenByKeyAndThePlaceKeptForACopy) {
  {
    Terminal t("printf '%s' " + test_support::shell_quoted(twill_wif) +
                   " > rose.wif; cp rose.wif copy.wif; " + homes + " " + program("volan-loom") +
                   " rose.wif",
               80, 25);
    ASSERT_TRUE(t.shows("AT THE LOOM: ROSE TWILL")) << t.screen();
    EXPECT_EQ(t.row(2), " PICK 1 OF 6, REPEAT 1");
    EXPECT_EQ(t.row(10).substr(0, 18), " TREADLES TO PRESS");
    t.keys("Space");
    ASSERT_TRUE(t.shows("PICK 2 OF 6, REPEAT 1")) << t.screen();
    t.keys("Space Space Space Space Space");
    ASSERT_TRUE(t.shows("PICK 1 OF 6, REPEAT 2")) << t.screen();
    t.keys("u");
    ASSERT_TRUE(t.shows("UNWEAVING")) << t.screen();
    t.keys("Space");
    ASSERT_TRUE(t.shows("PICK 6 OF 6, REPEAT 1")) << t.screen();
    t.keys("q");
    EXPECT_EQ(t.status(), 0);
    EXPECT_TRUE(t.restored());
    // The copy, run again in the same folders, finds the place.
    std::string dir = t.dir();
    Terminal again("cd " + dir + "; " + homes + " " + program("volan-loom") + " copy.wif", 80, 25);
    ASSERT_TRUE(again.shows("PICK 6 OF 6, REPEAT 1 (KEPT FROM ")) << again.screen();
    EXPECT_NE(again.row(1).find("UNWEAVING"), std::string::npos);
    again.keys("q");
    EXPECT_EQ(again.status(), 0);
  }
}

TEST(VolanLoom, AWeftOfAnotherColourRingsTheTerminalsBell) {
  // Picks 1 and 2 in red, 3 in blue.
  std::string wif = twill_wif;
  const std::string weft = "[WEFT]\nThreads=6\n";
  wif.replace(wif.find(weft), weft.size(),
              "[WEFT]\nThreads=6\nColor=1\n[WEFT COLORS]\n3=2\n[COLOR PALETTE]\nEntries=2\n"
              "Range=0,255\n[COLOR TABLE]\n1=200,0,0\n2=0,0,200\n");
  wif.replace(wif.find("TEXT=yes\n"), 9, "TEXT=yes\nCOLOR PALETTE=yes\nCOLOR TABLE=yes\n");
  Terminal t("printf '%s' " + test_support::shell_quoted(wif) + " > rose.wif; " + homes + " " +
                 program("volan-loom") + " rose.wif",
             80, 25);
  ASSERT_TRUE(t.shows("PICK 1 OF 6, REPEAT 1")) << t.screen();
  t.record_output();
  t.keys("Space");
  ASSERT_TRUE(t.shows("PICK 2 OF 6, REPEAT 1")) << t.screen();
  EXPECT_EQ(slurp(t.output()).find('\a'), std::string::npos);
  t.keys("Space");
  ASSERT_TRUE(t.shows("PICK 3 OF 6, REPEAT 1")) << t.screen();
  for (int waited = 0; waited < 5000 && slurp(t.output()).find('\a') == std::string::npos;
       waited += 20)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_NE(slurp(t.output()).find('\a'), std::string::npos);
  t.keys("q");
  EXPECT_EQ(t.status(), 0);
}

TEST(VolanLoom, ASimulatedLoomAsksForThePicksAndComesBackAfterBeingPulledOut) {
  Terminal t("printf '%s' " + test_support::shell_quoted(twill_wif) + " > rose.wif; " + homes +
                 " " + program("volan-loom") +
                 " rose.wif --loom avl-cd2 --device ttyLOOM --log loom.log",
             80, 25);
  loom::testing::SimulatedLoom loom(loom::Kind::avl_cd2, 4, t.dir() + "/ttyLOOM");
  loom.start_background();
  ASSERT_TRUE(t.shows("AVL COMPU-DOBBY II/III ON ttyLOOM", 10000)) << t.screen();
  auto lifts_reach = [&](std::size_t n) {
    for (int waited = 0; waited < 20000; waited += 20) {
      if (loom.lifts().size() >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  };
  // Once the screen has opened the line (its reset has come), the loom
  // weaves pick 1 and asks for the next: the screen moves on.
  for (int waited = 0; waited < 20000 && loom.received().empty(); waited += 20)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_FALSE(loom.received().empty()) << t.screen();
  loom.weave_pick();
  ASSERT_TRUE(lifts_reach(1)) << t.screen() << slurp(t.dir() + "/loom.log");
  loom.weave_pick();
  ASSERT_TRUE(lifts_reach(2));
  ASSERT_TRUE(t.shows("PICK 2 OF 6, REPEAT 1", 10000)) << t.screen();
  EXPECT_EQ(loom::testing::text_of(loom.lifts()[1]), "0110");
  // Pulled out: one line says so, and the keys still weave.
  const std::size_t pulled = loom.lifts().size();
  loom.unplug();
  ASSERT_TRUE(t.shows("THE LOOM IS NOT ANSWERING ON ttyLOOM", 10000)) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.shows("PICK 3 OF 6, REPEAT 1")) << t.screen();
  // Put back: the weaving goes on from the same pick.
  loom.plug();
  for (int waited = 0; waited < 20000 && t.screen().find("NOT ANSWERING") != std::string::npos;
       waited += 50)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(t.screen().find("NOT ANSWERING"), std::string::npos) << t.screen();
  loom.weave_pick();
  ASSERT_TRUE(lifts_reach(pulled + 1));
  EXPECT_EQ(loom::testing::text_of(loom.lifts()[pulled]), "0011");  // pick 3, the first sent again
  t.keys("q");
  EXPECT_EQ(t.status(), 0);
  loom.stop_background();
  std::string log = slurp(t.dir() + "/loom.log");
  EXPECT_NE(log.find(" TO LOOM "), std::string::npos) << log;
  EXPECT_NE(log.find(" FROM LOOM "), std::string::npos) << log;
}

TEST(VolanLoom, ADraftWithMoreHarnessesThanTheLoomIsRefusedInOneLine) {
  Terminal t("printf '%s' " + test_support::shell_quoted(twill_wif) + " > rose.wif; " + homes +
                 " " + program("volan-loom") +
                 " rose.wif --loom seguin --device ttyNONE --harnesses 2",
             80, 25);
  ASSERT_TRUE(t.shows("THE DRAFT HAS 4 HARNESSES, THE LOOM 2")) << t.screen();
  t.keys("x");
  EXPECT_EQ(t.status(), 0);
}

TEST(VolanLoom, TheShellIsToldWhatIsWrong) {
  std::string tool = program("volan-loom");
  std::string out = test_support::shell(tool + " /nonexistent/rose.wif 2>&1; echo status=$?");
  EXPECT_NE(out.find("volan-loom: /nonexistent/rose.wif: "), std::string::npos) << out;
  EXPECT_NE(out.find("status=1"), std::string::npos) << out;
  out = test_support::shell(tool + " rose.wif --loom avl 2>&1; echo status=$?");
  EXPECT_NE(out.find("--loom"), std::string::npos) << out;
  EXPECT_NE(out.find("status=2"), std::string::npos) << out;
  out =
      test_support::shell(tool + " rose.wif --loom avl-cd4 --host loom.local 2>&1; echo status=$?");
  EXPECT_NE(out.find("volan-loom: --host loom.local: give it as HOST:PORT"), std::string::npos)
      << out;
  EXPECT_NE(out.find("status=2"), std::string::npos) << out;
  out = test_support::shell(tool + " --help");
  EXPECT_NE(out.find("volan-loom rosepath.wif --loom avl-cd2"), std::string::npos) << out;
}

}  // namespace
}  // namespace volan::weaving

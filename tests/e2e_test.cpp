#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "console/front/handover.h"

namespace {

std::string bin_dir() {
  const char* d = std::getenv("VOLAN_BIN");
  return d ? d : "build/bin";
}

std::string shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One program of the suite in its own tmux server, in a terminal of the
// given size; afterwards the shell prints the exit status and the terminal
// settings, so a test sees whether the terminal was restored.
class Terminal {
 public:
  Terminal(const std::string& command, int cols = 80, int rows = 25, const std::string& env = "") {
    static int serial = 0;
    name_ = "volan-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    dir_ = "/tmp/" + name_;
    shell("mkdir -p " + dir_);
    std::string script = "cd " + dir_ + "; " + env + " " + command + "; echo EXIT=\\$? > " + dir_ +
                         "/status; stty -a > " + dir_ + "/stty; sleep 60";
    shell("tmux -L " + name_ + " -f /dev/null new-session -d -x " + std::to_string(cols) + " -y " +
          std::to_string(rows) + " \"" + script + "\"");
  }
  ~Terminal() {
    shell("tmux -L " + name_ + " kill-server 2>/dev/null");
    shell("rm -rf " + dir_);
  }
  std::string screen() { return shell("tmux -L " + name_ + " capture-pane -p"); }
  // The working directory the program runs in.
  const std::string& dir() const { return dir_; }
  std::string row(int r) {
    std::string s = screen();
    size_t at = 0;
    for (int i = 1; i < r && at != std::string::npos; ++i) {
      at = s.find('\n', at);
      if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return "";
    return s.substr(at, s.find('\n', at) - at);
  }
  void keys(const std::string& k) { shell("tmux -L " + name_ + " send-keys " + k); }
  void resize(int cols, int rows) {
    shell("tmux -L " + name_ + " resize-window -x " + std::to_string(cols) + " -y " +
          std::to_string(rows));
  }
  // Waits until the screen shows `text`.
  bool shows(const std::string& text, int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 20) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // The exit status once the program has ended, or -1.
  int status(int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 20) {
      std::string s = slurp(dir_ + "/status");
      if (s.rfind("EXIT=", 0) == 0 && access((dir_ + "/stty").c_str(), F_OK) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return std::atoi(s.c_str() + 5);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  bool restored() {
    std::string s = " " + slurp(dir_ + "/stty");
    for (char& c : s)
      if (c == '\n') c = ' ';
    for (const char* flag : {" icanon ", " echo ", " isig ", " opost ", " icrnl "})
      if (s.find(flag) == std::string::npos) return false;
    return true;
  }
  // Sends a signal to the program running in the terminal (a child of its shell).
  void signal(const std::string& sig) {
    std::string shell_pid = shell("tmux -L " + name_ + " display -p '#{pane_pid}'");
    shell("pkill -" + sig + " -P " + std::to_string(std::atoi(shell_pid.c_str())));
  }

 private:
  std::string name_, dir_;
};

std::string volan() { return bin_dir() + "/VOLAN"; }

TEST(EndToEnd, MenuShowsAndTwelveEndsWithTheTerminalRestored) {
  Terminal t(volan());
  ASSERT_TRUE(t.shows("ENTER YOUR SELECTED NUMBER?")) << t.screen();
  EXPECT_EQ(t.row(1), "                   WEAVING MENU");
  EXPECT_EQ(t.row(2), "                   ~~~~~~~~~~~~");
  EXPECT_EQ(t.row(5), "1. MATERIALS COST ESTIMATING-----SCREEN ONLY");
  EXPECT_EQ(t.row(16), "12. EXIT TO MAIN MENU AND DOS");
  t.keys("1 2 Enter");
  EXPECT_EQ(t.status(), 0);
  EXPECT_TRUE(t.restored());
  // The last screen stays readable, all of it, with the shell below its text.
  EXPECT_NE(t.screen().find("ENTER YOUR SELECTED NUMBER? 12"), std::string::npos) << t.screen();
  EXPECT_EQ(t.row(1), "                   WEAVING MENU");
}

TEST(EndToEnd, EditingAndAskingAgain) {
  Terminal t(volan());
  ASSERT_TRUE(t.shows("NUMBER?"));
  t.keys("a b c Left BSpace Enter");
  ASSERT_TRUE(t.shows("PLEASE TYPE A NUMBER")) << t.screen();
  EXPECT_EQ(t.row(20), "ENTER YOUR SELECTED NUMBER? ab");
  t.keys("C-d");
  EXPECT_EQ(t.status(), 0);
  EXPECT_TRUE(t.restored());
}

TEST(EndToEnd, EndOfInputEndsQuietly) {
  Terminal t(volan());
  ASSERT_TRUE(t.shows("NUMBER?"));
  t.keys("C-d");
  EXPECT_EQ(t.status(), 0);
  EXPECT_TRUE(t.restored());
}

TEST(EndToEnd, CtrlCLeavesWithStatus130) {
  Terminal t(volan());
  ASSERT_TRUE(t.shows("NUMBER?"));
  t.keys("4 C-c");
  EXPECT_EQ(t.status(), 130);
  EXPECT_TRUE(t.restored());
}

TEST(EndToEnd, SignalsWhileTypingRestoreTheTerminal) {
  struct {
    const char* sig;
    int status;
  } cases[] = {{"TERM", 143}, {"HUP", 129}, {"INT", 130}, {"SEGV", 139}};
  for (const auto& [sig, status] : cases) {
    Terminal t(volan());
    ASSERT_TRUE(t.shows("NUMBER?"));
    t.keys("7");
    ASSERT_TRUE(t.shows("NUMBER? 7"));
    t.signal(sig);
    EXPECT_EQ(t.status(), status) << sig;
    EXPECT_TRUE(t.restored()) << sig;
  }
}

// A signal sent just as the menu switches to another program lands before,
// during or after the exec; wherever it lands it ends the suite with the
// terminal restored and the status it asks for.
TEST(EndToEnd, SignalsDuringASwitchEndTheSuiteRestored) {
  struct {
    const char* sig;
    int status;
  } cases[] = {{"TERM", 143}, {"HUP", 129}, {"INT", 130}};
  for (const auto& [sig, status] : cases) {
    for (int delay_ms : {0, 2, 4, 7, 12}) {
      Terminal t(volan());
      ASSERT_TRUE(t.shows("NUMBER?"));
      t.keys("8 Enter");
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      t.signal(sig);
      EXPECT_EQ(t.status(), status) << sig << " after " << delay_ms << " ms\n" << t.screen();
      EXPECT_TRUE(t.restored()) << sig << " after " << delay_ms << " ms";
    }
  }
}

// The far side of a switch, made certain: the program starts with a signal
// already pending, held back as the program before it left it. Once it has
// taken the terminal over it ends by that signal's status, the terminal
// restored, instead of running on as if nothing had come.
TEST(EndToEnd, ASignalPendingAcrossTheExecEndsTheNextProgram) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    int master = -1, slave = -1;
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
    termios before{};
    tcgetattr(slave, &before);
    volan::Handover h;
    h.terminal = true;
    h.saved_termios = true;
    h.original = before;
    int fd = volan::write_handover(h);
    pid_t pid = fork();
    if (pid == 0) {
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, 0);
      dup2(slave, 1);
      termios raw = before;
      cfmakeraw(&raw);
      tcsetattr(0, TCSANOW, &raw);  // as the program before left it
      sigset_t set;
      sigemptyset(&set);
      for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGWINCH}) sigaddset(&set, s);
      sigprocmask(SIG_BLOCK, &set, nullptr);
      raise(sig);
      setenv(volan::handover_variable, std::to_string(fd).c_str(), 1);
      execl(volan().c_str(), "VOLAN", nullptr);
      _exit(127);
    }
    close(fd);
    int status = -1;
    for (int waited = 0; waited < 3000 && waitpid(pid, &status, WNOHANG) == 0; waited += 10) {
      char buf[4096];
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 10) > 0 && read(master, buf, sizeof buf) <= 0) break;
    }
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "signal " << sig << " was lost: the program ran on";
    } else {
      EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    }
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_TRUE(after.c_lflag & ICANON) << sig;
    EXPECT_TRUE(after.c_lflag & ECHO) << sig;
    close(master);
    close(slave);
  }
}

TEST(EndToEnd, SwitchToAnAbsentProgramComesBackToTheMenu) {
  Terminal t(volan());
  ASSERT_TRUE(t.shows("NUMBER?"));
  t.keys("1 1 Enter");
  ASSERT_TRUE(t.shows("BLENDER IS NOT INSTALLED")) << t.screen();
  t.keys("Enter");
  // The menu again, in a new process that took over the screen.
  for (int i = 0; i < 250 && t.screen().find("BLENDER IS NOT") != std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(t.screen().find("BLENDER IS NOT"), std::string::npos) << t.screen();
  EXPECT_EQ(t.row(20), "ENTER YOUR SELECTED NUMBER?");
  t.keys("1 2 Enter");
  EXPECT_EQ(t.status(), 0);
  EXPECT_TRUE(t.restored());
}

// A draft from another weaving program, opened from the menu: its cloth on
// the screen, a move, and back to the menu.
TEST(EndToEnd, DrawdownOfAWifFromTheMenu) {
  Terminal t(volan());
  std::ofstream(t.dir() + "/ROSE.WIF", std::ios::binary)
      << "[WIF]\r\nVersion=1.1\r\nDate=April 20, 1997\r\nDevelopers=wif@mhsoft.com\r\n"
         "Source Program=Other\r\n[CONTENTS]\r\nWEAVING=true\r\nWARP=true\r\nWEFT=true\r\n"
         "THREADING=true\r\nTIEUP=true\r\nTREADLING=true\r\n"
         "[WEAVING]\r\nShafts=2\r\nTreadles=2\r\nRising Shed=true\r\n"
         "[WARP]\r\nThreads=100\r\n[WEFT]\r\nThreads=2\r\n[THREADING]\r\n1=1\r\n2=2\r\n"
         "[TIEUP]\r\n1=1\r\n2=2\r\n[TREADLING]\r\n1=1\r\n2=2\r\n";
  ASSERT_TRUE(t.shows("NUMBER?"));
  t.keys("5 Enter");
  ASSERT_TRUE(t.shows("WIF FILE TO OPEN, OR RETURN TO TYPE A DRAFT?")) << t.screen();
  t.keys("ROSE.WIF Enter");
  ASSERT_TRUE(t.shows("WHAT NEXT?")) << t.screen();
  // Threads 3 to 100 are unthreaded: the weft covers them.
  const std::string block = "\u2588";
  std::string row1, row2;
  for (int c = 0; c < 80; ++c) row1 += block, row2 += block;
  EXPECT_EQ(t.row(1), row1);
  EXPECT_EQ(t.row(2), row2);
  EXPECT_EQ(t.row(3), "");
  EXPECT_EQ(t.row(21), "WARP 1-80 OF 100  PICKS 1-2 OF 2  2 HARNESSES, 2 TREADLES");
  t.keys("R Enter");
  ASSERT_TRUE(t.shows("WARP 81-100 OF 100")) << t.screen();
  EXPECT_EQ(t.row(1), row1.substr(0, 20 * block.size()));
  t.keys("Q Enter");
  ASSERT_TRUE(t.shows("MENU?")) << t.screen();
  t.keys("0 Enter");
  ASSERT_TRUE(t.shows("ENTER YOUR SELECTED NUMBER?")) << t.screen();
  t.keys("1 2 Enter");
  EXPECT_EQ(t.status(), 0);
  EXPECT_TRUE(t.restored());
}

// Keys typed ahead across a switch, as a pasted block arrives: what the
// menu did not use goes to the program it switches to, in order.
TEST(EndToEnd, KeysTypedAheadReachTheNextProgram) {
  Terminal t(volan());
  ASSERT_TRUE(t.shows("NUMBER?"));
  t.keys("8 Enter R O S E Enter");
  // The letter draft of ROSE, down to the question after it.
  ASSERT_TRUE(t.shows("ENTER NUMERAL 1 TO REPEAT THIS PROGRAM")) << t.screen();
  EXPECT_NE(t.screen().find("H$= 2334342312122334342312122334342312"), std::string::npos)
      << t.screen();
  t.keys("C-c");
  EXPECT_EQ(t.status(), 130);
  EXPECT_TRUE(t.restored());
}

// Rows that scrolled away: PageUp pages back through them over the screen,
// PageDown forward again, and any other key brings the live screen back and
// is typed.
TEST(EndToEnd, PageUpShowsRowsThatScrolledAway) {
  Terminal t(volan());
  ASSERT_TRUE(t.shows("NUMBER?"));
  t.keys("8 Enter R O S E Enter");
  ASSERT_TRUE(t.shows("ENTER NUMERAL 1 TO REPEAT THIS PROGRAM")) << t.screen();
  std::string live = t.screen();
  ASSERT_EQ(live.find("N$= ROSE"), std::string::npos) << live;
  t.keys("PageUp");
  ASSERT_TRUE(t.shows("N$= ROSE")) << t.screen();
  EXPECT_NE(t.screen().find("ENTER NAME IN CAPS WITH NO SPACES"), std::string::npos);
  t.keys("PageDown");
  ASSERT_TRUE(t.shows("ENTER NUMERAL 1 TO REPEAT THIS PROGRAM")) << t.screen();
  EXPECT_EQ(t.screen(), live);
  t.keys("PageUp");
  ASSERT_TRUE(t.shows("N$= ROSE")) << t.screen();
  t.keys("7");
  ASSERT_TRUE(t.shows("MENU? 7")) << t.screen();
  EXPECT_EQ(t.screen().find("N$= ROSE"), std::string::npos) << t.screen();
  t.keys("C-c");
  EXPECT_EQ(t.status(), 130);
  EXPECT_TRUE(t.restored());
}

// Ctrl-Z suspends the program with the terminal given back to the shell,
// which runs commands meanwhile; fg brings the whole screen back, and
// typing goes on where it was.
TEST(EndToEnd, CtrlZSuspendsAndFgRedraws) {
  Terminal t("bash --norc --noprofile -i");
  t.keys(volan() + " Enter");
  ASSERT_TRUE(t.shows("ENTER YOUR SELECTED NUMBER?")) << t.screen();
  t.keys("7");
  ASSERT_TRUE(t.shows("NUMBER? 7"));
  t.keys("C-z");
  ASSERT_TRUE(t.shows("Stopped")) << t.screen();
  t.keys("'echo shell-says-$((6*7))' Enter");
  ASSERT_TRUE(t.shows("shell-says-42")) << t.screen();
  t.keys("fg Enter");
  ASSERT_TRUE(t.shows("ENTER YOUR SELECTED NUMBER? 7")) << t.screen();
  EXPECT_EQ(t.screen().find("shell-says-42"), std::string::npos) << t.screen();
  EXPECT_EQ(t.row(1), "                   WEAVING MENU");
  t.keys("BSpace 1 2 Enter");
  ASSERT_TRUE(t.shows("NUMBER? 12\n")) << t.screen();
  t.keys("exit Enter");
  EXPECT_EQ(t.status(), 0);
  EXPECT_TRUE(t.restored());
}

TEST(EndToEnd, SmallTerminalAsksToBeEnlarged) {
  Terminal t(volan(), 60, 20);
  ASSERT_TRUE(t.shows("at least 80 columns by 25 rows")) << t.screen();
  t.resize(80, 25);
  ASSERT_TRUE(t.shows("ENTER YOUR SELECTED NUMBER?")) << t.screen();
  t.keys("1 2 Enter");
  EXPECT_EQ(t.status(), 0);
}

// A resize while a line is being typed redraws the screen with what was
// typed so far; the line goes on being edited afterwards.
TEST(EndToEnd, ResizeWhileTypingRedraws) {
  Terminal t(volan());
  ASSERT_TRUE(t.shows("NUMBER?"));
  t.keys("7 7");
  ASSERT_TRUE(t.shows("NUMBER? 77"));
  t.resize(60, 20);
  ASSERT_TRUE(t.shows("at least 80 columns by 25 rows")) << t.screen();
  t.resize(100, 30);
  ASSERT_TRUE(t.shows("ENTER YOUR SELECTED NUMBER? 77")) << t.screen();
  EXPECT_EQ(t.row(1), "                   WEAVING MENU");
  EXPECT_EQ(t.row(16), "12. EXIT TO MAIN MENU AND DOS");
  t.keys("BSpace BSpace 1 2 Enter");
  EXPECT_EQ(t.status(), 0);
  EXPECT_TRUE(t.restored());
  EXPECT_NE(t.screen().find("NUMBER? 12"), std::string::npos) << t.screen();
}

// The same in the designer's 40-column screen, each cell two columns wide.
TEST(EndToEnd, ResizeRedrawsTheFortyColumnScreen) {
  Terminal t(bin_dir() + "/DUOWEFT");
  ASSERT_TRUE(t.shows("E n t e r   o n e   r e p e a t")) << t.screen();
  t.keys("a b c");
  ASSERT_TRUE(t.shows("?   A B C")) << t.screen();
  t.resize(70, 25);
  ASSERT_TRUE(t.shows("at least 80 columns by 25 rows")) << t.screen();
  t.resize(80, 25);
  ASSERT_TRUE(t.shows("?   A B C")) << t.screen();
  EXPECT_NE(t.screen().find("T h i s   p r o g r a m"), std::string::npos) << t.screen();
  t.keys("Enter");
  ASSERT_TRUE(t.shows("C o l o r   n u m b e r s")) << t.screen();
  t.keys("C-d");
  EXPECT_EQ(t.status(), 0);
  EXPECT_TRUE(t.restored());
}

// Signals, Ctrl-C and end of input while typing, in the other programs:
// each leaves the terminal restored with the status it asks for.
TEST(EndToEnd, EveryWayOutOfOtherProgramsRestoresTheTerminal) {
  struct {
    const char* program;
    const char* asking;  // shown when the program waits for its first line
    const char* signal;  // sent while a line is typed, or null
    const char* key;     // pressed instead, or null
    int status;
  } cases[] = {
      {"DUOWEFT", "r e p e a t", "TERM", nullptr, 143},
      {"YARNCALC", "ITEM TO BE WOVEN?", "HUP", nullptr, 129},
      {"DUOSHOW", "What pattern do you want to see?", "INT", nullptr, 130},
      {"TARKE", "PRESS 'RETURN' TWICE", nullptr, "C-c", 130},
      {"DDLESSON", "THREAD # 1  TO HARNESS #", nullptr, "BSpace C-d", 0},
      {"LETTERDR", "ENTER NAME IN CAPS", nullptr, "Enter C-d", 0},
  };
  for (const auto& c : cases) {
    // One row more than the screen, so the shell's line below it leaves its
    // top row in view.
    Terminal t(bin_dir() + "/" + c.program, 80, 26);
    ASSERT_TRUE(t.shows(c.asking)) << c.program << "\n" << t.screen();
    t.keys("1");
    ASSERT_TRUE(t.shows("1", 1000)) << c.program;
    if (c.signal)
      t.signal(c.signal);
    else
      t.keys(c.key);
    EXPECT_EQ(t.status(), c.status) << c.program;
    EXPECT_TRUE(t.restored()) << c.program;
    // The last screen stays visible above the shell.
    EXPECT_NE(t.screen().find(c.asking), std::string::npos) << c.program << "\n" << t.screen();
  }
}

// A terminal of no known type, or the dumb one, gets plain text lines: the
// menu follows what the shell wrote instead of being drawn over it.
TEST(EndToEnd, DumbOrUnnamedTerminalGetsPlainText) {
  for (const char* how : {"TERM=dumb", "env -u TERM"}) {
    Terminal t(std::string("echo MARK; ") + how + " " + volan());
    ASSERT_TRUE(t.shows("ENTER YOUR SELECTED NUMBER?")) << how << "\n" << t.screen();
    EXPECT_EQ(t.row(1), "MARK") << how << "\n" << t.screen();
    EXPECT_EQ(t.row(2), "                   WEAVING MENU") << how;
    t.keys("1 2 Enter");
    EXPECT_EQ(t.status(), 0) << how;
    EXPECT_TRUE(t.restored()) << how;
  }
}

TEST(EndToEnd, PlainModeWithRedirectedInput) {
  std::string out = shell("printf '2.5\\n' | " + volan() + "; echo EXIT=$?");
  EXPECT_NE(out.find("                   WEAVING MENU\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ENTER YOUR SELECTED NUMBER? 2.5\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b"), std::string::npos);
  EXPECT_NE(out.find("EXIT=0"), std::string::npos);
  std::string closed = shell(volan() + " < /dev/null; echo EXIT=$?");
  EXPECT_NE(closed.find("EXIT=0"), std::string::npos);
}

}  // namespace

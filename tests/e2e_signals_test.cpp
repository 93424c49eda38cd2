// Every way out of the suite in a real terminal: signals, Ctrl-C, Ctrl-Z
// and end of input, while typing, switching or printing; each leaves the
// terminal restored with the status it asks for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "console/front/handover.h"
#include "tests/tmux_terminal.h"

namespace {

using namespace volan::test_support;

TEST(EndToEnd, CtrlCLeavesWithStatus130) {
  Terminal t(menu_program());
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
    Terminal t(menu_program());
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
      Terminal t(menu_program());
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
      execl((bin_dir() + "/VOLAN").c_str(), "VOLAN", nullptr);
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

// Ctrl-Z suspends the program with the terminal given back to the shell,
// which runs commands meanwhile; fg brings the whole screen back, and
// typing goes on where it was. Started by a script (or by make), the script
// waiting for it stops with it, as Ctrl-Z stops a whole job, so the shell
// gets the terminal back; after fg the script goes on once the menu ends.
TEST(EndToEnd, CtrlZSuspendsAndFgRedraws) {
  for (const std::string& command :
       {menu_program(), "sh -c \"" + menu_program() + "; echo script-goes-on\""}) {
    Terminal t("bash --norc --noprofile -i");
    t.keys(shell_quoted(command) + " Enter");
    ASSERT_TRUE(t.shows("ENTER YOUR SELECTED NUMBER?")) << command << "\n" << t.screen();
    t.keys("7");
    ASSERT_TRUE(t.shows("NUMBER? 7"));
    t.keys("C-z");
    ASSERT_TRUE(t.shows("Stopped")) << command << "\n" << t.screen();
    t.keys("'echo shell-says-$((6*7))' Enter");
    ASSERT_TRUE(t.shows("shell-says-42")) << command << "\n" << t.screen();
    t.keys("fg Enter");
    ASSERT_TRUE(t.shows("ENTER YOUR SELECTED NUMBER? 7")) << command << "\n" << t.screen();
    // The question was on the screen before the Ctrl-Z: the redraw may be
    // arriving still.
    std::string after = t.screen();
    for (int waited = 0; after.find("shell-says-42") != std::string::npos && waited < 5000;
         waited += 20) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      after = t.screen();
    }
    EXPECT_EQ(after.find("shell-says-42"), std::string::npos) << after;
    EXPECT_EQ(t.row(1), "                   WEAVING MENU");
    t.keys("BSpace 1 2 Enter");
    ASSERT_TRUE(t.shows("NUMBER? 12\n")) << command << "\n" << t.screen();
    if (command != menu_program()) {
      EXPECT_TRUE(t.shows("script-goes-on")) << t.screen();
    }
    t.keys("exit Enter");
    EXPECT_EQ(t.status(), 0) << command;
    EXPECT_TRUE(t.restored()) << command;
  }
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
    Terminal t(program(c.program), 80, 26);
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

// Ctrl-C and a signal end a program that waits for a printer which takes
// nothing (a FIFO whose reader never reads), at once rather than after the
// printer's three seconds of patience.
TEST(EndToEnd, CtrlCAndSignalsWorkWhilePrinting) {
  std::string fifo = "/tmp/volan-e2e-fifo-" + std::to_string(getpid());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETPIPE_SZ, 4096);
  struct {
    const char* signal;  // sent while the printer is waited for, or null
    const char* key;     // pressed instead
    int status;
  } cases[] = {{nullptr, "C-c", 130}, {"TERM", nullptr, 143}};
  for (const auto& c : cases) {
    Terminal t(program("LETTERDR"), 80, 26, "VOLAN_PRINTER=" + fifo);
    ASSERT_TRUE(t.shows("ENTER NAME IN CAPS")) << t.screen();
    // A name whose draft is more than the FIFO holds.
    t.keys("ROSEPATHABCDEFGHIJKLMNOPQRSTUVWXYZ Enter");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    auto start = std::chrono::steady_clock::now();
    if (c.signal)
      t.signal(c.signal);
    else
      t.keys(c.key);
    EXPECT_EQ(t.status(), c.status) << c.status;
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.5)
        << c.status;
    EXPECT_TRUE(t.restored()) << c.status;
    EXPECT_EQ(t.screen().find("PRINTER NOT AVAILABLE"), std::string::npos) << t.screen();
    // Whatever the program wrote is drained, for the next case.
    char buf[65536];
    while (read(reader, buf, sizeof buf) > 0) {
    }
  }
  close(reader);
  unlink(fifo.c_str());
}

// A program that switches while its printer command has not finished (a
// command that never reads, so the three seconds' patience run out): after
// half a second row 25 says the printer is waited for, until the wait ends
// and the next program draws its screen; Ctrl-C and a signal still end it.
TEST(EndToEnd, RowTwentyFiveSaysThePrinterIsWaitedFor) {
  struct {
    const char* signal;  // sent while the word shows, or null
    const char* key;     // pressed instead, or null: the wait runs out
    int status;
  } cases[] = {{nullptr, nullptr, 0}, {nullptr, "C-c", 130}, {"TERM", nullptr, 143}};
  for (const auto& c : cases) {
    Terminal t(program("LETTERDR"), 80, 25, "VOLAN_PRINTER='|sleep 6'");
    ASSERT_TRUE(t.shows("ENTER NAME IN CAPS")) << t.screen();
    t.keys("ROSE Enter");
    ASSERT_TRUE(t.shows("ENTER NUMERAL 1 TO REPEAT THIS PROGRAM")) << t.screen();
    t.keys("0 Enter");
    ASSERT_TRUE(t.shows("WAITING FOR THE PRINTER", 3000)) << c.status << "\n" << t.screen();
    EXPECT_EQ(t.row(25), "WAITING FOR THE PRINTER") << t.screen();
    // The rows above are the program's last screen, as they were.
    EXPECT_NE(t.screen().find("ENTER NUMERAL 1 TO REPEAT THIS PROGRAM"), std::string::npos);
    auto start = std::chrono::steady_clock::now();
    if (c.signal) t.signal(c.signal);
    if (c.key) t.keys(c.key);
    if (c.status == 0) {
      ASSERT_TRUE(t.shows("ENTER YOUR SELECTED NUMBER?", 6000)) << t.screen();
      EXPECT_EQ(t.screen().find("WAITING FOR THE PRINTER"), std::string::npos) << t.screen();
      EXPECT_EQ(t.screen().find("PRINTER NOT AVAILABLE"), std::string::npos) << t.screen();
      t.keys("1 2 Enter");
      EXPECT_EQ(t.status(), 0);
    } else {
      EXPECT_EQ(t.status(), c.status);
      EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                1.5)
          << c.status;
    }
    EXPECT_TRUE(t.restored()) << c.status;
  }
}

}  // namespace

// The end-to-end tests' terminal: a real executable of the suite in a tmux
// server of its own, checked by what the terminal shows.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "console/testing/shell_quoted.h"

namespace volan::test_support {

inline std::string bin_dir() {
  const char* d = std::getenv("VOLAN_BIN");
  return d ? d : "build/bin";
}

inline std::string shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

inline std::string slurp(const std::string& path) {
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
  // Row r (from 1) with the terminal's colour sequences, as tmux keeps them.
  std::string styled_row(int r) {
    std::string n = std::to_string(r - 1);
    return shell("tmux -L " + name_ + " capture-pane -p -e -S " + n + " -E " + n);
  }
  void keys(const std::string& k) { shell("tmux -L " + name_ + " send-keys " + k); }
  // From now on every byte the program writes to the terminal is appended
  // to the file `output()` names, as it was sent (bells and all).
  void record_output() {
    shell("tmux -L " + name_ + " pipe-pane -o " + shell_quoted("cat >> " + shell_quoted(output())));
  }
  std::string output() const { return dir_ + "/output"; }
  // Sends bytes as typed, whatever they are (an escape sequence).
  void type_bytes(const std::string& bytes) {
    std::string hex = " -H";
    char two[4];
    for (unsigned char b : bytes) {
      std::snprintf(two, sizeof two, " %02x", b);
      hex += two;
    }
    keys(hex);
  }
  // One of tmux's formats for the pane, e.g. "#{mouse_sgr_flag}".
  std::string display(const std::string& format) {
    std::string out = shell("tmux -L " + name_ + " display -p '" + format + "'");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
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
  // Waits until row r (from 1) is `text`, and gives the row as it last was:
  // the terminal may show the first rows of a frame before its last.
  std::string row_becomes(int r, const std::string& text, int ms = 5000) {
    std::string now = row(r);
    for (int waited = 0; now != text && waited < ms; waited += 20) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      now = row(r);
    }
    return now;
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
  // What the program running in the terminal (a child of its shell) has
  // mapped into its memory: /proc/PID/maps.
  std::string program_maps() {
    std::string shell_pid = std::to_string(std::atoi(display("#{pane_pid}").c_str()));
    std::string children = slurp("/proc/" + shell_pid + "/task/" + shell_pid + "/children");
    return children.empty()
               ? ""
               : slurp("/proc/" + std::to_string(std::atoi(children.c_str())) + "/maps");
  }
  // Sends a signal to the program running in the terminal (a child of its shell).
  void signal(const std::string& sig) {
    std::string shell_pid = shell("tmux -L " + name_ + " display -p '#{pane_pid}'");
    shell("pkill -" + sig + " -P " + std::to_string(std::atoi(shell_pid.c_str())));
  }

 private:
  std::string name_, dir_;
};

// One of the suite's executables as a word of a shell command line (the
// build folder's path may hold blanks), and the weaving menu, where the
// suite starts.
inline std::string program(const std::string& name) { return shell_quoted(bin_dir() + "/" + name); }
inline std::string menu_program() { return program("VOLAN"); }

// In DALWICK's first question, a draft of two threads and two picks typed
// in (Return: no file), down to the editor. Wrap in ASSERT_NO_FATAL_FAILURE.
inline void type_two_by_two_draft(Terminal& t) {
  ASSERT_TRUE(t.shows("WIF FILE TO OPEN, OR RETURN TO TYPE A DRAFT?")) << t.screen();
  t.keys("Enter 2 Enter 2 Enter 1,2 Enter Enter 1 Enter 2 Enter 1,2 Enter Enter");
  ASSERT_TRUE(t.shows("H OR F1: KEYS")) << t.screen();
}

// From the draft editor reached from the menu: Q, back to the menu, and 12,
// which ends the suite with the terminal as it was.
// `unsaved`: the draft is in no file (a blend just made), and Q asks first.
inline void quit_editor_and_suite(Terminal& t, bool unsaved = false) {
  t.keys("q");
  if (unsaved) {
    ASSERT_TRUE(t.shows("SAVE CHANGES (Y/N)?")) << t.screen();
    t.keys("n Enter");
  }
  ASSERT_TRUE(t.shows("MENU?")) << t.screen();
  t.keys("0 Enter");
  ASSERT_TRUE(t.shows("ENTER YOUR SELECTED NUMBER?")) << t.screen();
  t.keys("1 2 Enter");
  EXPECT_EQ(t.status(), 0);
  EXPECT_TRUE(t.restored());
}

}  // namespace volan::test_support

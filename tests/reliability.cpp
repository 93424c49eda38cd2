#include "tests/reliability.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "os/posix.h"
#include "suite/registry.h"

namespace volan::reliability {

namespace {

// The placemats worksheet up to the overshot question.
const Lines placemats = {"PLACEMATS", "3/1/86", "ROSEPATH", "OWN", "30", "6",  "10",
                         "10",        "2",      "21",       "3.5", "10", "24", "4",
                         "1708",      "24",     "1500",     "20",  "18"};

// The 'ROSEPATH' lesson: threading, tie-up and treadling.
Lines rosepath() {
  Lines lines;
  for (int i = 0; i < 20; ++i) lines.push_back(std::string(1, "12343214"[i % 8]));
  lines = lines + Lines{"1,2", "2,3", "3,4", "1,4", "1,3", "2,4"};
  for (int i = 0; i < 14; ++i) lines.push_back(std::string(1, "12343214"[i % 8]));
  return lines;
}

const Lines drawdown_rows = {"10101", "01110", "11011", "10101"};

// A file that is not there, then a twill typed in and edited: a thread
// moved, printed, a float limit set, saved, saved again over itself under
// another form of its name, a press of the mouse, and done without saving
// that last change.
const Lines typed_twill = {"NONE.WIF",
                           "",
                           "4",
                           "4",
                           "1,2,3,4",
                           "",
                           "1,2",
                           "2,3",
                           "3,4",
                           "4,1",
                           "1,2,3,4",
                           "",
                           key(Key::right),
                           key(' '),
                           key('P'),
                           key('F'),
                           "9",
                           key('S'),
                           saved_draft,
                           key('s'),
                           "./" + saved_draft,
                           "Y",
                           mouse_press(7, 4),  // thread 1 on harness 1
                           key('Q'),
                           "N",
                           "0"};

// Two drafts blended across the warp, steps asked again after a blend too
// wide, then seen in the editor, a thread toggled and done without saving,
// and blended again down the weft.
const Lines blend_twill_into_plain = {"NONE.WIF",
                                      blended_twill,
                                      blended_plain,
                                      "3",
                                      "1",
                                      "20",
                                      "600",
                                      "2",
                                      "",
                                      "8",
                                      "",
                                      "",
                                      key(Key::right),
                                      key(' '),
                                      key('Q'),
                                      "N",
                                      "1",
                                      blended_plain,
                                      blended_twill,
                                      "2",
                                      "1",
                                      "3",
                                      "",
                                      "",
                                      key('q'),
                                      "N",
                                      "0"};

std::vector<Session> with_programs(std::vector<Session> sessions) {
  for (Session& s : sessions)
    if (const suite::ProgramEntry* p = suite::find_program(s.name)) s.run = p->run;
  return sessions;
}

}  // namespace

// The sessions, by program; the program's run function comes from the
// suite's registry, and every program there needs a session here.
const std::vector<Session>& sessions() {
  static const std::vector<Session> all = with_programs({
      {"VOLAN", {"12"}, ProgramExit::ended, ""},
      {"WEAVE", placemats + Lines{"N", "0"}, ProgramExit::switched, "VOLAN"},
      {"YARNCALC", placemats + Lines{"Y", "900", "24", "0"}, ProgramExit::switched, "VOLAN"},
      {"TREVANS", Lines{"4", "5"} + drawdown_rows + Lines{"1", "2", "3", "111", "010", "0"},
       ProgramExit::switched, "VOLAN"},
      {"TREVALST", Lines{"4", "5"} + drawdown_rows + Lines{"0"}, ProgramExit::switched, "VOLAN"},
      {"DUOWEFT",
       {"abcba", "1", "4", "a", "N", "b", "Q", "Y", "1", "c", "N", "N", "Y", "design.img", "z",
        "Q"},
       ProgramExit::switched,
       "VOLAN"},
      {"DUOSHOW", {shown_design, "Y", shown_design, "N"}, ProgramExit::switched, "VOLAN"},
      {"LETTERDR", {"ROSE", "1", "AB", "0"}, ProgramExit::switched, "VOLAN"},
      {"DDLESSON", rosepath() + Lines{"0"}, ProgramExit::switched, "VOLAN"},
      {"TARKE", {"1212", "2121", "1212", "", "1", "12", "", "0"}, ProgramExit::switched, "VOLAN"},
      {"DALWICK", typed_twill, ProgramExit::switched, "VOLAN"},
      {"BLENDER", blend_twill_into_plain, ProgramExit::switched, "VOLAN"},
  });
  return all;
}

const Session& session(const std::string& name) {
  for (const Session& s : sessions())
    if (s.name == name) return s;
  throw std::runtime_error("no session for " + name);
}

std::string design_image() {
  std::string image = {'\xFD', '\x00', '\xB8', '\x00', '\x00', '\x00', '\x40'};
  for (int i = 0; i < 8192; ++i) image += "\xDB\x14";
  return image;
}

ScriptRun run_bounded(const Program& program, const Lines& lines, const ScriptOptions& options) {
  auto done = std::async(std::launch::async, [&] { return run_keys(program, lines, options); });
  if (done.wait_for(std::chrono::seconds(sanitized ? 60 : 10)) != std::future_status::ready) {
    std::fprintf(stderr, "a program did not end on its %zu typed lines\n", lines.size());
    std::_Exit(1);
  }
  return done.get();
}

std::map<std::string, std::uintmax_t> folder(const std::filesystem::path& dir) {
  std::map<std::string, std::uintmax_t> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names[entry.path().filename().string()] = entry.is_regular_file() ? entry.file_size() : 0;
  return names;
}

void InScratchDir::SetUp() {
  InTempFolder::SetUp();
  if (dir_.empty()) return;
  write_file(dir_ / shown_design, design_image());
  write_file(dir_ / blended_twill, twill_wif());
  write_file(dir_ / blended_plain, plain_wif());
}

std::string bin_dir() {
  const char* d = std::getenv("VOLAN_BIN");
  return d ? d : "build/bin";
}

std::string piped(const Lines& lines) {
  std::string s;
  for (const ScriptStep& step : lines) {
    if (const std::string* line = std::get_if<std::string>(&step.v)) {
      s += *line + "\n";
      continue;
    }
    const Key& k = std::get<Key>(step.v);
    switch (k.kind) {
      case Key::character:
        s += static_cast<char>(k.ch);
        break;
      case Key::tab:
        s += '\t';
        break;
      case Key::up:
        s += "\x1b[A";
        break;
      case Key::down:
        s += "\x1b[B";
        break;
      case Key::right:
        s += "\x1b[C";
        break;
      case Key::left:
        s += "\x1b[D";
        break;
      case Key::mouse:
        s += "\x1b[<" +
             std::to_string(k.button == Key::Mouse::wheel_up     ? 64
                            : k.button == Key::Mouse::wheel_down ? 65
                                                                 : 0) +
             ";" + std::to_string(k.column) + ";" + std::to_string(k.row) + "M";
        break;
      default:
        ADD_FAILURE() << "no bytes for key kind " << k.kind;
    }
  }
  return s;
}

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

ExeRun run_exe(const std::string& name, const std::string& input, const ExeOptions& options) {
  // The typed lines as a regular file with no name, which no other run
  // shares and nothing is left of afterwards.
  volan::os::Fd typed;
  if (volan::os::anonymous_file(typed) != 0 || volan::os::write_all(typed.get(), input) != 0 ||
      lseek(typed.get(), 0, SEEK_SET) != 0)
    return {};
  std::string path = (options.bin.empty() ? bin_dir() : options.bin) + "/" + name;
  // The output goes through a pipe, which no file size limit touches.
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};

  ExeRun result;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(options.dir.c_str()) != 0) _exit(120);
    dup2(typed.get(), 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    // The tests' own drafts setting, not the one of whoever runs them.
    unsetenv("VOLAN_DRAFTS");
    for (const auto& [k, v] : options.env) setenv(k.c_str(), v.c_str(), 1);
    if (options.file_size_limit >= 0) {
      // A full disk: writes past the limit fail with EFBIG instead of the
      // signal that would otherwise end the program.
      signal(SIGXFSZ, SIG_IGN);
      rlimit lim{static_cast<rlim_t>(options.file_size_limit),
                 static_cast<rlim_t>(options.file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    // Permissions bind only a user who is not root.
    if (options.unprivileged && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(122);
    char* argv[] = {const_cast<char*>(name.c_str()), nullptr};
    execv(path.c_str(), argv);
    _exit(cannot_start);
  }
  close(out[1]);
  auto deadline = start + std::chrono::duration<double>(options.timeout);
  int status = 0;
  rusage usage{};
  bool open_output = true, ended = false;
  while (open_output || !ended) {
    if (open_output) {
      pollfd p{out[0], POLLIN, 0};
      if (poll(&p, 1, 5) > 0) {
        char buf[65536];
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n > 0)
          result.output.append(buf, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
          open_output = false;
      }
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!ended && wait4(pid, &status, WNOHANG, &usage) == pid) ended = true;
    if (!ended && std::chrono::steady_clock::now() > deadline) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      ended = true;
      open_output = false;
    }
  }
  close(out[0]);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.max_rss_kb = usage.ru_maxrss;
  return result;
}

long peak_memory_kb(const std::string& name, const std::string& input, const std::string& dir) {
  signal(SIGPIPE, SIG_IGN);
  int ends[2];
  if (pipe(ends) != 0) return -1;
  std::string path = bin_dir() + "/" + name;
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null < 0 || chdir(dir.c_str()) != 0) _exit(120);
    dup2(ends[0], 0);
    dup2(null, 1);
    dup2(null, 2);
    close(ends[1]);
    setenv("VOLAN_PRINTER", "printer.prn", 1);
    char* argv[] = {const_cast<char*>(name.c_str()), nullptr};
    execv(path.c_str(), argv);
    _exit(cannot_start);
  }
  close(ends[0]);
  size_t done = 0;
  while (done < input.size()) {
    ssize_t n = write(ends[1], input.data() + done, input.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // Until the program has read everything, then a moment for it to act on it.
  for (int waited = 0; waited < 5000; ++waited) {
    int unread = 0;
    if (ioctl(ends[1], FIONREAD, &unread) != 0 || unread == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // The high-water mark of the program's own memory, since it was started.
  long peak = -1;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) peak = std::atol(line.c_str() + 6);
  close(ends[1]);
  int ignored = 0;
  waitpid(pid, &ignored, 0);
  return peak;
}

}  // namespace volan::reliability

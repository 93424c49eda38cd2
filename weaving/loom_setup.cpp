#include "weaving/loom_setup.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "console/screen/format.h"
#include "os/capitals.h"
#include "os/posix.h"
#include "weaving/folders.h"

namespace volan::weaving {

std::string loom_config_path(const char* xdg_config_home, const char* home) {
  return xdg_file(xdg_config_home, home, ".config", "volan/loom.conf");
}

LoomChoice read_loom_config(const std::string& path) {
  LoomChoice out;
  if (path.empty()) return out;
  os::Fd fd;
  if (int e = os::open_regular_file(path, fd); e != 0) {
    if (e != ENOENT)
      out.refusal = "CANNOT READ " + path + ": " +
                    (e == os::not_regular_file ? "NOT A REGULAR FILE" : os::reason(e));
    return out;
  }
  std::string text;
  constexpr std::size_t most = 64 * 1024;  // a few lines; more is not a loom.conf
  if (int e = os::read_up_to(fd.get(), most + 1, text); e != 0) {
    out.refusal = "CANNOT READ " + path + ": " + os::reason(e);
    return out;
  }
  if (text.size() > most) {
    out.refusal = path + " IS TOO LARGE";
    return out;
  }
  auto parsed = loom::parse_config(text);
  if (auto* why = std::get_if<std::string>(&parsed))
    out.refusal = "LOOM.CONF: " + *why;
  else
    out.config = std::get<loom::Config>(parsed);
  return out;
}

std::string save_loom_config(const std::string& path, const loom::Config& config) {
  if (path.empty()) return "NO HOME FOLDER IS SET";
  if (std::string why = make_folders_of(path); !why.empty()) return why;
  int e = os::save_file(path, loom::format_config(config));
  if (e == 0) return "";
  if (e == os::read_only_file) return path + " IS READ-ONLY";
  if (e == os::not_regular_file) return path + " IS NOT A REGULAR FILE";
  return "CANNOT SAVE " + path + ": " + os::reason(e);
}

namespace {

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

class Questions {
 public:
  explicit Questions(Console& con) : con_(con) {}

  std::string ask(const std::string& question) {
    std::string answer;
    con_.set_rgb({255, 255, 255}, {0, 0, 0});
    con_.input_values(question, true, {&answer});
    return answer;
  }
  void say(const std::string& line) {
    con_.set_rgb({255, 255, 85}, {0, 0, 0});
    con_.print_items({line});
  }
  bool yes(const std::string& question, bool now) {
    for (;;) {
      std::string a = ask(question + " (Y/N, RETURN: " + (now ? "Y" : "N") + ")");
      if (a.empty()) return now;
      if (a == "Y" || a == "y") return true;
      if (a == "N" || a == "n") return false;
      say("PLEASE TYPE Y OR N");
    }
  }
  int number(const std::string& question, int now, int lowest, int highest) {
    for (;;) {
      std::string a = ask(question + " (" + std::to_string(lowest) + " TO " +
                          std::to_string(highest) + ", RETURN: " + std::to_string(now) + ")");
      if (a.empty()) return now;
      ParsedNumber n = parse_number(a);
      if (n.error == NumberError::none && n.value >= static_cast<float>(lowest) &&
          n.value <= static_cast<float>(highest) && std::floor(n.value) == n.value)
        return static_cast<int>(n.value);
      say("PLEASE TYPE A WHOLE NUMBER FROM " + std::to_string(lowest) + " TO " +
          std::to_string(highest));
    }
  }

 private:
  Console& con_;
};

bool has_control(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}

}  // namespace

loom::Config ask_loom_config(Console& con, const loom::Config& now) {
  con.set_rgb({170, 170, 170}, {0, 0, 0});
  con.clear_screen();
  con.locate(1, 1, 1);
  Questions q(con);
  con.print_items({"THE LOOM"});
  con.print_items({""});
  for (loom::Kind k : loom::all_kinds) {
    std::string name = os::upper(loom::name_of(k));
    name.resize(16, ' ');
    con.print_items({"  " + name + std::string(loom::title_of(k))});
  }
  con.print_items({""});
  loom::Config c = now;
  for (;;) {
    std::string a = lower(q.ask("LOOM (RETURN: " + os::upper(loom::name_of(now.kind)) + ")"));
    if (a.empty()) break;
    if (auto k = loom::kind_named(a)) {
      c.kind = *k;
      break;
    }
    q.say("NO LOOM IS CALLED " + os::upper(a));
  }
  if (c.kind != loom::Kind::none) {
    for (;;) {
      bool network = c.kind == loom::Kind::avl_cd4;
      std::string was = !c.host.empty()     ? c.host + ":" + std::to_string(c.port)
                        : !c.device.empty() ? c.device
                                            : "/dev/ttyUSB0";
      std::string a = q.ask(std::string(network ? "DEVICE, OR HOST:PORT" : "DEVICE") +
                            " (RETURN: " + was + ")");
      if (a.empty()) a = was;
      if (has_control(a)) {
        q.say("A DEVICE NAME CANNOT HOLD CONTROL CHARACTERS");
        continue;
      }
      std::size_t colon = a.rfind(':');
      if (network && a[0] != '/' && colon != std::string::npos) {
        std::string port = a.substr(colon + 1);
        ParsedNumber n = parse_number(port);
        if (colon == 0 || n.error != NumberError::none || n.value < 1 || n.value > 65535 ||
            std::floor(n.value) != n.value) {
          q.say("PLEASE TYPE A HOST AND A PORT FROM 1 TO 65535, AS 192.168.0.9:23");
          continue;
        }
        c.host = a.substr(0, colon);
        c.port = static_cast<int>(n.value);
        c.device.clear();
      } else {
        c.device = a;
        c.host.clear();
        c.port = 0;
      }
      break;
    }
  }
  // Asked of a loom worked by hand too: a draft with more harnesses than it
  // has is refused, and a count kept from another loom can be given up.
  c.harnesses = q.number("HARNESSES ON THE LOOM, 0 AS THE DRAFT",
                         std::min(c.harnesses, loom::most_harnesses(c.kind)), 0,
                         loom::most_harnesses(c.kind));
  if (c.kind != loom::Kind::none) {
    c.negative = q.yes("A NEGATIVE DOBBY", c.negative);
  }
  c.end1_right = q.yes("WARP END 1 ON THE RIGHT", c.end1_right);
  return c;
}

}  // namespace volan::weaving

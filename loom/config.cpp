// Loom kinds, loom.conf, the harness counts and the serial wiring of each loom.
#include <charconv>

#include "loom/driver.h"
#include "os/capitals.h"

namespace volan::loom {

namespace {

struct KindInfo {
  Kind kind;
  std::string_view name;
  std::string_view title;
};

constexpr KindInfo kinds[] = {
    {Kind::none, "none", "NONE (BY HAND)"},
    {Kind::avl_cd1, "avl-cd1", "AVL COMPU-DOBBY I"},
    {Kind::avl_cd2, "avl-cd2", "AVL COMPU-DOBBY II/III"},
    {Kind::avl_cd4, "avl-cd4", "AVL COMPU-DOBBY IV"},
    {Kind::seguin, "seguin", "SEGUIN"},
    {Kind::toika, "toika", "TOIKA ES"},
    {Kind::leclerc, "leclerc", "LECLERC WEAVEBIRD"},
    {Kind::arm_patronic, "arm-patronic", "ARM PATRONIC"},
    {Kind::arm_designer, "arm-designer", "ARM DESIGNER"},
};

const KindInfo& info(Kind k) {
  for (const auto& i : kinds)
    if (i.kind == k) return i;
  return kinds[0];
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::optional<int> whole_number(std::string_view s, int low, int high) {
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

}  // namespace

std::string_view name_of(Kind k) { return info(k).name; }
std::string_view title_of(Kind k) { return info(k).title; }

std::optional<Kind> kind_named(std::string_view name) {
  for (const auto& i : kinds)
    if (i.name == name) return i.kind;
  return std::nullopt;
}

int most_harnesses(Kind k) {
  switch (k) {
    case Kind::none:
      return 64;
    case Kind::avl_cd1:
      return 28;  // seven data bits carry group codes 0x10 to 0x70
    case Kind::avl_cd2:
    case Kind::avl_cd4:
      return 40;
    case Kind::seguin:
      return 32;
    case Kind::toika:
      return 40;
    case Kind::leclerc:
      return 32;
    case Kind::arm_patronic:
    case Kind::arm_designer:
      return 24;
  }
  return 0;
}

int harnesses_taken(Kind k, int harnesses) {
  if (harnesses <= 0) return 0;
  int step = 1;
  switch (k) {
    case Kind::avl_cd1:
    case Kind::avl_cd2:
    case Kind::avl_cd4:
      step = 4;
      break;
    case Kind::toika:
    case Kind::leclerc:
      step = 8;
      break;
    default:
      break;
  }
  return (harnesses + step - 1) / step * step;
}

LinkSettings link_settings(const Config& c) {
  LinkSettings s;
  switch (c.kind) {
    case Kind::avl_cd1:
      s.baud = 1200;
      s.parity = 'E';
      s.data_bits = 7;
      s.stop_bits = 2;
      break;
    case Kind::avl_cd4:
      s.tcp = !c.host.empty();
      s.default_port = 23;
      break;
    case Kind::arm_patronic:
      s.baud = 4800;
      s.parity = 'E';
      s.data_bits = 7;
      break;
    case Kind::arm_designer:
      s.baud = 2400;
      s.stop_bits = 2;
      break;
    default:
      break;
  }
  return s;
}

std::variant<Config, std::string> parse_config(std::string_view text) {
  Config c;
  int line_number = 0;
  while (!text.empty()) {
    ++line_number;
    auto end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    auto blank = line.find_first_of(" \t");
    std::string_view key = line.substr(0, blank);
    std::string_view value =
        blank == std::string_view::npos ? std::string_view() : trim(line.substr(blank));
    auto refuse = [&](std::string_view why) {
      return "LINE " + std::to_string(line_number) + ": " + std::string(why);
    };
    if (key == "loom") {
      auto k = kind_named(value);
      if (!k) return refuse("NO LOOM IS CALLED \"" + std::string(value) + "\"");
      c.kind = *k;
    } else if (key == "device") {
      c.device = std::string(value);
    } else if (key == "host") {
      c.host = std::string(value);
    } else if (key == "port") {
      auto p = whole_number(value, 1, 65535);
      if (!p) return refuse("A PORT IS A NUMBER FROM 1 TO 65535");
      c.port = *p;
    } else if (key == "harnesses") {
      auto h = whole_number(value, 0, 64);
      if (!h) return refuse("THE HARNESSES ARE A NUMBER FROM 0 TO 64");
      c.harnesses = *h;
    } else if (key == "dobby") {
      if (value != "positive" && value != "negative")
        return refuse("THE DOBBY IS POSITIVE OR NEGATIVE");
      c.negative = value == "negative";
    } else if (key == "end1") {
      if (value != "left" && value != "right") return refuse("END 1 IS LEFT OR RIGHT");
      c.end1_right = value == "right";
    } else {
      return refuse("UNKNOWN SETTING \"" + os::upper(key) + "\"");
    }
  }
  return c;
}

std::string format_config(const Config& c) {
  std::string out = "# The loom the weaving screen drives (volan-loom, key L).\n";
  out += "loom " + std::string(name_of(c.kind)) + "\n";
  if (!c.device.empty()) out += "device " + c.device + "\n";
  if (!c.host.empty()) out += "host " + c.host + "\n";
  if (c.port != 0) out += "port " + std::to_string(c.port) + "\n";
  out += "harnesses " + std::to_string(c.harnesses) + "\n";
  out += std::string("dobby ") + (c.negative ? "negative" : "positive") + "\n";
  out += std::string("end1 ") + (c.end1_right ? "right" : "left") + "\n";
  return out;
}

}  // namespace volan::loom

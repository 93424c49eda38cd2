// The loom the weaving screen drives: loom.conf found, read and written
// (the loom library's format), and asked for on the screen as typed lines.
#pragma once

#include <optional>
#include <string>

#include "console/console.h"
#include "loom/driver.h"

namespace volan::weaving {

// $XDG_CONFIG_HOME/volan/loom.conf, or with that unset or not an absolute
// path ~/.config/volan/loom.conf; "" with neither.
std::string loom_config_path(const char* xdg_config_home, const char* home);

// The configuration in the file (none where there is no file), or with
// `refusal` set the reason it cannot be read ("LOOM.CONF: LINE 3: ...").
struct LoomChoice {
  loom::Config config;
  std::string refusal;
};
LoomChoice read_loom_config(const std::string& path);
// Saves it (its folder made); why not, or "".
std::string save_loom_config(const std::string& path, const loom::Config& config);

// Asks for the loom on a screen of its own, starting from `now`; Return
// keeps each answer as it was.
loom::Config ask_loom_config(Console& con, const loom::Config& now);

}  // namespace volan::weaving

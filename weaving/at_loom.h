// The weaving screen: a draft followed pick by pick at the loom, on the
// cell screen, the loom driven where one is configured, the place kept
// between sittings. The editor's A opens it; so does volan-loom.
#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "console/console.h"
#include "draft/draft.h"
#include "loom/driver.h"
#include "weaving/weaver.h"

namespace volan::weaving {

struct AtLoomOptions {
  loom::Config loom;         // the loom this run drives
  std::string loom_refusal;  // why loom.conf could not be read, shown at the start
  // Where L saves loom.conf; "": the loom is set where the server runs, and
  // L only says so.
  std::string config_file;
  std::string log_file;    // the loom log; "" none
  std::string place_book;  // the database the places are kept in; "" none
  // A file locked while a loom is driven ("" none): one page of the web
  // server holds the loom at a time.
  std::string lock_file;
  std::string done = "BACK TO THE EDITOR";  // what Q does, on the keys' screen
  // Opens the loom (a loom::Session over its link by default); the tests
  // give their own. Null, or a refusal in `why`, when it cannot be opened.
  std::function<std::unique_ptr<LoomPort>(const loom::Config&, const std::string& log_file,
                                          std::string& why)>
      open_loom;
  std::function<std::time_t()> clock;  // now, for the day a place was kept
  std::chrono::milliseconds poll_interval{40};
};

// The options from the environment: loom.conf in the configuration folder,
// the places in the state folder. Under volan-web the loom is the server's
// (VOLAN_LOOM_CONFIG, locked by VOLAN_LOOM_LOCK), or none.
AtLoomOptions options_from_environment();

// Weaves until Q, keeping the place; returns with the colour text screen
// current, for the caller to draw again.
void weave_at_loom(Console& con, const draft::Draft& draft, const AtLoomOptions& options);

}  // namespace volan::weaving

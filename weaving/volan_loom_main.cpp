// volan-loom: a draft file opened straight into the weaving screen, from a
// shell, the loom as configured or as the options set it for this run.
#include <CLI/CLI.hpp>
#include <iostream>

#include "console/front/run.h"
#include "draft/formats.h"
#include "loom/driver.h"
#include "suite/suite.h"
#include "weaving/at_loom.h"

using namespace volan;

int main(int argc, char** argv) {
  const std::string tool = "volan-loom";
  CLI::App app{
      "Opens a draft (WIF, Fiberworks .dtx or WeavePoint .wpo) at the weaving screen, which\n"
      "follows it pick by pick: the treadles to press or the harnesses to lift in large\n"
      "figures, the weft colour, the next picks and the cloth around the pick. It drives a\n"
      "computer-dobby loom as configured in $XDG_CONFIG_HOME/volan/loom.conf (the screen's\n"
      "L key writes it), or as the options below set it for this run alone. The place in\n"
      "each draft is kept between sittings.",
      tool};
  std::string file, kind, device, host, log;
  int harnesses = -1;
  bool negative = false;
  app.add_option("FILE", file, "The draft to weave")->required();
  std::vector<std::string> kinds;
  for (loom::Kind k : loom::all_kinds) kinds.emplace_back(loom::name_of(k));
  app.add_option("--loom", kind,
                 "The loom: none, avl-cd1, avl-cd2 (the II and III), avl-cd4, seguin, toika, "
                 "leclerc, arm-patronic or arm-designer [default: as loom.conf, else none]")
      ->check(CLI::IsMember(kinds));
  auto* device_option =
      app.add_option("--device", device, "The loom's serial device [default: as loom.conf]");
  app.add_option("--host", host, "A Compu-Dobby IV on the network, as HOST:PORT")
      ->excludes(device_option);
  app.add_option("--harnesses", harnesses,
                 "The loom's harness count, 0 as the draft [default: as loom.conf]")
      ->check(CLI::Range(0, 64));
  app.add_flag("--negative", negative,
               "A negative dobby: sent the complement of each lift [default: as loom.conf]");
  app.add_option("--log", log, "Appends every byte to and from the loom, with the time, to LOGFILE")
      ->option_text("LOGFILE");
  app.set_version_flag("--version", tool + " " VOLAN_VERSION);
  app.footer(
      "Examples:\n"
      "  volan-loom rosepath.wif\n"
      "  volan-loom rosepath.wif --loom avl-cd2 --device /dev/ttyUSB0 --harnesses 16\n"
      "  volan-loom rosepath.wif --loom avl-cd4 --host 169.254.128.3:23 --log loom.log");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) != 0 ? 2 : 0;
  }

  weaving::AtLoomOptions options = weaving::options_from_environment();
  loom::Config& c = options.loom;
  if (!kind.empty()) c.kind = *loom::kind_named(kind);
  if (!device.empty()) {
    c.device = device;
    c.host.clear();
    c.port = 0;
  }
  if (!host.empty()) {
    std::size_t colon = host.rfind(':');
    int port = 0;
    if (colon != std::string::npos) {
      try {
        std::size_t used = 0;
        port = std::stoi(host.substr(colon + 1), &used);
        if (used != host.size() - colon - 1) port = 0;
      } catch (const std::exception&) {
        port = 0;
      }
    }
    if (colon == std::string::npos || colon == 0 || port < 1 || port > 65535) {
      std::cerr << tool << ": --host " << host
                << ": give it as HOST:PORT, the port from 1 to 65535\n";
      return 2;
    }
    c.host = host.substr(0, colon);
    c.port = port;
    c.device.clear();
  }
  if (harnesses >= 0) c.harnesses = harnesses;
  if (negative) c.negative = true;
  options.log_file = log;
  options.done = "DONE";

  draft::ReadResult read = draft::read_draft_file(file);
  if (!read.draft) {
    std::cerr << tool << ": " << draft::describe(read.refusal, file) << "\n";
    return 1;
  }
  const draft::Draft& d = *read.draft;
  return run_program([&](Console& con) { weaving::weave_at_loom(con, d, options); },
                     suite::console_policy(), argc, argv);
}

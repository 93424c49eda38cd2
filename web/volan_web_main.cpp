// volan-web: the suite in a web browser.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/cli.h"
#include "tools/console_font.h"
#include "weaving/loom_setup.h"
#include "web/http_text.h"
#include "web/server.h"

using namespace volan;

namespace {

// The folder of this executable, with no final "/"; "" when it cannot be told.
std::string own_folder() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string path(buf, static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/'));
}

bool executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// The sessions run in folders of their own: the paths they are given are whole.
std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char here[PATH_MAX];
  return getcwd(here, sizeof here) ? std::string(here) + "/" + path : path;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string tool = "volan-web";
  CLI::App app{
      "Serves the weaving suite to a web browser: prints the address to open, with its key,\n"
      "and runs the menu program for each page opened, in a folder of its own.",
      tool};
  web::ServerOptions options;
  options.folder = web::default_session_folder();
  long reconnect = 60, idle = 60, keep = 90;
  app.add_option("--port", options.port, "The port to listen on; 0 takes a free one")
      ->capture_default_str();
  app.add_option("--listen", options.address, "The address to listen on")->capture_default_str();
  app.add_option("--host", options.host_names,
                 "Another name the server is reached by, beside 127.0.0.1, localhost, [::1] and "
                 "the --listen address (may be given more than once)")
      ->check([](const std::string& name) {
        return web::is_host_name(name) ? std::string() : "not a host name: " + name;
      });
  app.add_option("--folder", options.folder, "The folder the sessions' folders are made in")
      ->capture_default_str();
  app.add_option("--sessions", options.max_sessions, "Sessions at most at once")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  app.add_option("--folders", options.max_folders,
                 "Browsers' folders at most; past them a new browser is refused a folder")
      ->check(CLI::Range(1, 100000))
      ->capture_default_str();
  app.add_option("--folder-limit", options.folder_limit,
                 "The bytes a weaver's folder may hold (256MB, 1GB...); an upload past them is "
                 "refused")
      ->transform(CLI::AsSizeValue(false))
      ->check(CLI::Range(1LL, 1LL << 50))
      ->default_str("256MB");
  app.add_option("--reconnect", reconnect,
                 "Seconds a closed page's session waits for the page to come back")
      ->check(CLI::Range(1, 86400))
      ->capture_default_str();
  app.add_option("--idle", idle, "Minutes without a key after which a session ends")
      ->check(CLI::Range(1, 10080))
      ->capture_default_str();
  bool loom = false;
  std::string loom_config;
  app.add_flag("--loom", loom,
               "The pages' weaving screens drive this machine's loom, as its loom.conf sets it "
               "($XDG_CONFIG_HOME/volan/loom.conf), one page at a time [default: no loom]");
  app.add_option("--loom-config", loom_config,
                 "The loom.conf the pages weave on, in place of the user's (implies --loom)")
      ->check(CLI::ExistingFile);
  app.add_option("--keep", keep,
                 "Days a browser's folder is kept unused before the server removes it")
      ->check(CLI::Range(1, 36500))
      ->capture_default_str();
  app.set_version_flag("--version", tool + " " VOLAN_VERSION);
  app.footer(
      "Examples:\n  volan-web --port 0 --folder ~/weaving\n  volan-web --loom --listen 0.0.0.0");
  if (int status = tools::parse(app, argc, argv); status >= 0) return status;
  if (loom || !loom_config.empty()) {
    options.loom_config =
        !loom_config.empty()
            ? absolute(loom_config)
            : weaving::loom_config_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (options.loom_config.empty()) {
      std::cerr << tool << ": --loom: no home folder to find loom.conf in; give --loom-config\n";
      return 2;
    }
    options.loom_lock = absolute(options.folder) + "/loom.lock";
  }
  options.folder = absolute(options.folder);
  options.reconnect_time = std::chrono::seconds(reconnect);
  options.idle_time = std::chrono::minutes(idle);
  options.keep_time = std::chrono::hours(24 * keep);

  std::string here = own_folder();
  options.tools = here;
  options.programs = executable(here + "/VOLAN") ? here : here + "/" VOLAN_PROGRAMS_FROM_BIN;
  options.font_file = tools::screen_font_file;
  std::string error;
  int status = web::serve(
      options, [](const std::string& address) { std::cout << address << std::endl; }, error);
  if (!error.empty()) std::cerr << tool << ": " << error << "\n";
  return status;
}

// volan-web: the suite in a web browser.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <iostream>
#include <string>

#include "tools/cli.h"
#include "tools/console_font.h"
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

}  // namespace

int main(int argc, char** argv) {
  const std::string tool = "volan-web";
  CLI::App app{
      "Serves the weaving suite to a web browser: prints the address to open, with its key,\n"
      "and runs the menu program for each page opened, in a folder of its own.",
      tool};
  web::ServerOptions options;
  options.folder = web::default_session_folder();
  long reconnect = 60, idle = 60;
  app.add_option("--port", options.port, "The port to listen on; 0 takes a free one")
      ->capture_default_str();
  app.add_option("--listen", options.address, "The address to listen on")->capture_default_str();
  app.add_option("--folder", options.folder, "The folder the sessions' folders are made in")
      ->capture_default_str();
  app.add_option("--sessions", options.max_sessions, "Sessions at most at once")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  app.add_option("--reconnect", reconnect,
                 "Seconds a closed page's session waits for the page to come back")
      ->check(CLI::Range(1, 86400))
      ->capture_default_str();
  app.add_option("--idle", idle, "Minutes without a key after which a session ends")
      ->check(CLI::Range(1, 10080))
      ->capture_default_str();
  app.set_version_flag("--version", tool + " " VOLAN_VERSION);
  app.footer("Example:\n  volan-web --port 0 --folder ~/weaving");
  if (int status = tools::parse(app, argc, argv); status >= 0) return status;
  options.reconnect_time = std::chrono::seconds(reconnect);
  options.idle_time = std::chrono::minutes(idle);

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

// The web front end: the program runs under volan-web, which shows it in a
// browser. The screen goes out as updates of the channel protocol
// (web_protocol.h): only the cells that changed since the update before,
// the colour text memory or the cell screen at the size the page's window
// takes; keys, mouse presses and the window's size come in the same way,
// over the descriptor the server handed down; typed file names reach only
// the session's folder, the working directory.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/front/real.h"
#include "console/front/web_protocol.h"

namespace volan {

class WebFrontEnd : public RealFrontEnd {
 public:
  // `shown` is what the page shows already (the last frame of the program
  // before), or null; `typed_ahead` the frames (keys, the window's size) it
  // had read and not used.
  WebFrontEnd(int fd, const Screen* shown, std::string typed_ahead, Printer& printer,
              const ProgramFolder& programs);
  // The descriptor named in the environment, if it is a socket; else -1.
  static int channel_from_environment();

  // A frame between keys says what the last key read said: whether a line
  // is being read.
  void frame(const Screen& screen) override { show(web::screen_frame(screen, typing_)); }
  void frame(const CellScreen& cells) override { show(web::screen_frame(cells, typing_)); }
  void before_switch(const CellScreen& cells) override { frame(cells); }
  void before_scroll(const CellScreen&) override {}
  void line_done(const CellScreen&, std::string_view) override {}
  Key read_key(const Screen& screen) override;
  Key read_key(const CellScreen& cells) override;
  Key read_program_key(const Screen& screen) override;
  Key read_program_key(const CellScreen& cells) override;
  std::optional<Key> read_program_key_for(const Screen& screen,
                                          std::chrono::milliseconds wait) override;
  std::optional<Key> read_program_key_for(const CellScreen& cells,
                                          std::chrono::milliseconds wait) override;
  CellSize window_size() override { return window_; }
  ColourDepth colour_depth() const override { return ColourDepth::direct; }
  void offer_keys(const std::vector<OfferedKey>& keys) override;
  bool stop_requested() override;
  // The page rings the bell: a key a line has no room for is not taken.
  bool bell() override;
  void hand_over(Handover& h) override;
  int interrupted_status() const override { return exit_status_; }

 private:
  void show(web::ScreenFrame now);
  // The next key for a screen `columns` x `rows` (a press off it is passed
  // over); with `cells`, a window of another size is a Key::resize.
  // nullopt when `until` came first.
  std::optional<Key> next_key(const CellScreen* cells, int columns, int rows,
                              std::optional<std::chrono::steady_clock::time_point> until);
  // One frame read whole: a key into pending_, or the window's size noted;
  // false when none came within `wait_ms` (-1: no bound), a signal came, or
  // the channel closed (closed_).
  bool read_frame(int wait_ms);
  void take(std::string_view payload);
  void write_out(const std::string& bytes);

  int fd_;
  std::optional<web::ScreenFrame> shown_;
  bool updated_ = false;
  bool typing_ = false;
  std::deque<Key> pending_;  // read while asked to stop, not used yet
  CellSize window_ = min_cell_size;
  bool window_told_ = false;
  std::vector<OfferedKey> offered_;
  bool closed_ = false;
  int exit_status_ = 130;
};

}  // namespace volan

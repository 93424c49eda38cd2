// The terminal front end: raw keyboard input, the screen drawn at the
// terminal's top-left corner, and the terminal restored on every way out.
#pragma once

#include <termios.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/front/keys.h"
#include "console/front/real.h"
#include "console/front/render.h"

namespace volan {

class TerminalFrontEnd : public RealFrontEnd {
 public:
  // `original` is the terminal's setting before the suite started (handed on
  // by the program that switched here), or null to take the current one.
  // `shown` is the screen the terminal shows already, or null;
  // `typed_ahead` the bytes typed that the program before did not use.
  TerminalFrontEnd(int in_fd, int out_fd, const termios* original, const Screen* shown,
                   std::string typed_ahead, Printer& printer, const ProgramFolder& programs);
  ~TerminalFrontEnd() override;

  void frame(const Screen& screen) override;
  void frame(const CellScreen& cells) override;
  // The terminal shows this cell screen already (the program before drew
  // it last): the first frame changes it into its own.
  void assume_shown(const CellScreen& cells);
  // Nothing is drawn at a switch: the next program draws straight over the
  // last frame, so no in-between screen flickers past.
  void before_switch(const Screen&) override {}
  void before_switch(const CellScreen&) override {}
  // The screen of the last frame drawn, if the terminal shows one.
  const Screen* shown() const {
    return shown_valid_ && !too_small_ && !cells_shown_ ? &shown_ : nullptr;
  }
  // Keeps the top row, which is about to scroll away, for paging back.
  void before_scroll(const Screen& screen) override;
  // The next key of a typed line. Ctrl-Z suspends the program meanwhile;
  // PageUp and PageDown page through the rows scrolled away, and any other
  // key goes back to the live screen and counts as typed. Mouse reporting
  // is off.
  Key read_key(const Screen& screen) override;
  // The next key a program waits for, PageUp and PageDown and mouse presses
  // among them. Mouse reporting is turned on, and stays on while the
  // program goes on taking keys: it is off again when the program reads a
  // line, is suspended, switches or ends, or the suite dies of a fault.
  Key read_program_key(const Screen& screen) override;
  std::optional<Key> read_program_key_for(const Screen& screen,
                                          std::chrono::milliseconds wait) override;
  // On the cell screen the same; a change of the window's size is a key,
  // Key::resize, for the console to resize the screen and the program to
  // draw it again.
  Key read_key(const CellScreen& cells) override;
  Key read_program_key(const CellScreen& cells) override;
  std::optional<Key> read_program_key_for(const CellScreen& cells,
                                          std::chrono::milliseconds wait) override;
  void before_scroll(const CellScreen&) override {}
  void line_done(const CellScreen&, std::string_view) override {}
  // The terminal's size, as the cell screen takes it (80 x 25 at the least).
  CellSize window_size() override;
  // 24-bit where COLORTERM says so, 256 colours where TERM names them.
  ColourDepth colour_depth() const override { return renderer_.depth(); }
  // A signal has come, or Ctrl-C has been typed: keys typed meanwhile are
  // read (without waiting) and kept for the next line.
  bool stop_requested() override;
  // Row 25 says so over what the terminal shows, until the wait ends.
  void show_printer_wait(bool waiting) override;
  // Keys typed ahead, or come with the last one (a Return with the last
  // character), are read already; the frame left for them is drawn
  // before the terminal is waited on, unless a later one comes first.
  bool keys_waiting() override {
    bool waiting = next_key_ < keys_.size() || !unread_.empty();
    owed_ = owed_ || waiting;
    return waiting;
  }
  // BEL: the terminal's bell, for a key the line has no room for.
  bool bell() override {
    write_all("\a");
    return true;
  }
  // Switching to another program: the terminal stays as it is, and the
  // next program takes over its settings and what it shows (said to be
  // the screen handed on, h.screen, where the two are alike).
  void hand_over(Handover& h) override;
  // Leaving the suite: the last screen stays, the shell prompt below it.
  void leave() override { restore(); }
  // The exit status a signal asked for (130 for Ctrl-C).
  int interrupted_status() const override { return exit_status_; }

 private:
  // What the terminal is to show: the colour text screen or the cell screen.
  struct Showing {
    const Screen* text = nullptr;
    const CellScreen* cells = nullptr;
  };
  // The next key, waiting at most timeout_ms (-1: without end); nullopt
  // when none came by then.
  std::optional<Key> next_key(Showing showing, int timeout_ms = -1);
  std::optional<Key> program_key(Showing showing, int timeout_ms);
  void draw(Showing showing);
  void draw_cells(const CellScreen& cells);
  void restore();
  void give_back();
  void suspend(Showing showing);
  void resume(Showing showing);
  void page(int rows, const Screen& screen);
  void write_all(const std::string& s);
  void report_mouse(bool on);
  void decode(std::uint8_t byte);
  void check_size();
  void draw(const Screen& screen);
  std::string unused_bytes() const;

  int in_, out_;
  termios original_{};
  termios raw_{};
  bool has_original_ = false;
  bool restored_ = false;
  bool too_small_ = false;
  int exit_status_ = 130;
  Renderer renderer_;
  Screen shown_;
  bool shown_valid_ = false;
  // A frame was left for the keys waiting: the screen is drawn before the
  // terminal is waited on.
  bool owed_ = false;
  // The terminal shows the cell screen (the last frame was one): shown_cells_.
  bool cells_shown_ = false;
  std::optional<CellScreen> shown_cells_;
  std::uint64_t shown_from_ = 0, shown_version_ = 0;  // the screen copied, and its version then
  KeyDecoder decoder_;
  std::vector<Key> keys_;
  std::vector<std::string> key_bytes_;  // the bytes that typed each of keys_
  size_t next_key_ = 0;
  // Bytes read from the terminal and not decoded yet, and those of a key
  // being decoded: with those of the keys not used, what the next program
  // gets if this one switches now.
  std::string unread_;
  std::string in_key_;
  bool mouse_on_ = false;     // the terminal reports mouse presses
  bool taking_keys_ = false;  // the program waits for keys, not lines
  // Rows scrolled off the top, the oldest first, and how many of them are
  // shown above the screen while paging back (0: the live screen).
  std::deque<CellRow> history_;
  int back_ = 0;
};

}  // namespace volan

// What the console needs from the world it runs in: showing the screen,
// delivering keys, reaching the printer and the other programs. The terminal
// front end, the plain (redirected) one and the scripted one for tests all
// provide it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen/screen.h"

namespace volan {

struct Key {
  // end_of_input: the input is closed for good; ctrl_d: Ctrl-D was pressed,
  // which closes the input only on an empty line. suspend (Ctrl-Z) is the
  // terminal's own: its front end acts on it, and it types nothing. While a
  // line is typed, page_up and page_down page back through the rows scrolled
  // away; a program waiting for a key (Console::read_key) gets them.
  enum Kind {
    character,
    backspace,
    enter,
    end_of_input,
    ctrl_d,
    interrupt,
    suspend,
    page_up,
    page_down,
    escape,
    tab,
    back_tab,  // Shift-Tab
    up,
    down,
    left,
    right,
    home,
    end,
    insert,
    del,
    function,  // F1 to F10, in `number`
    mouse,     // a press or a wheel turn on the screen cell `row`, `column`
  } kind;
  std::uint8_t ch = 0;  // code page 437, for `character`
  int number = 0;       // 1 to 10, for `function`
  enum class Mouse { none, left, middle, right, wheel_up, wheel_down } button = Mouse::none;
  // From 1, for `mouse`; the column counts the display mode's columns (40 or 80).
  int row = 0, column = 0;

  bool operator==(const Key&) const = default;
};

// A key a program names for the weaver, with a short label (OPEN, SAVE),
// which a front end may show as a button that sends it.
struct OfferedKey {
  std::string label;
  Key key;
  bool operator==(const OfferedKey&) const = default;
};

// What became of printer bytes: sent, failed (with the reason), or not
// waited for because the weaver asked to stop (Ctrl-C or a signal).
enum class PrinterResult { sent, failed, interrupted };

class FrontEnd : public ScrollListener {
 public:
  virtual ~FrontEnd() = default;
  void before_scroll(const Screen&) override {}
  // The program waits for a key, switches or ends: show what changed.
  virtual void frame(const Screen& screen) = 0;
  // The program switches to another one, which takes the screen over.
  virtual void before_switch(const Screen& screen) { frame(screen); }
  // The next key of the line being typed; the screen is what it shows.
  virtual Key read_key(const Screen& screen) = 0;
  // The next key a program waits for (Console::read_key): PageUp and
  // PageDown are the program's, and a mouse press on the screen is a key.
  // A front end without a mouse takes the keys of a line.
  virtual Key read_program_key(const Screen& screen) { return read_key(screen); }
  // The whole typed line has been read; the plain front end echoes it.
  virtual void line_done(const Screen&, std::string_view) {}
  // A key would make the typed line longer than a line holds. A front end
  // that takes keys as they are typed does not take it, a terminal ringing
  // its bell (true); one that takes whole lines (plain, scripted) says
  // false, and such a line is refused whole.
  virtual bool bell() { return true; }
  // Whether a program of this name is installed beside this one.
  virtual bool program_exists(std::string_view name) = 0;
  // Sends printer bytes (none: only checks that the printer still works);
  // failed, with the reason, when they cannot be sent.
  virtual PrinterResult printer_write(std::string_view bytes, std::string& error) = 0;
  // The program ends or switches: the printer finishes, and failed, with the
  // reason, when it shows only now that it did not print (a printer command
  // that fails once its input ends).
  virtual PrinterResult printer_close(std::string&) { return PrinterResult::sent; }
  // Whether the weaver keeps drafts; without a place for them, none is kept.
  virtual bool keeps_drafts() const { return false; }
  // Keeps a program's draft (the text of a WIF file) as a new file; false,
  // with the reason, when it cannot be written. Without a place: nothing.
  virtual bool keep_draft(std::string_view, std::string_view, std::string&) { return true; }
  // The keys the program offers now (none: an empty list). A front end with
  // nowhere to show them passes them over.
  virtual void offer_keys(const std::vector<OfferedKey>&) {}
};

}  // namespace volan

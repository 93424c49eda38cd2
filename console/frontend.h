// What the console needs from the world it runs in: showing the screen,
// delivering keys, reaching the printer and the other programs. The terminal
// front end, the plain (redirected) one and the scripted one for tests all
// provide it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen/cells.h"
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
    // The window changed size while the cell screen was current: the cell
    // screen has the new size, cleared, and the program draws it again.
    resize,
  } kind;
  std::uint8_t ch = 0;  // code page 437, for `character`
  int number = 0;       // 1 to 10, for `function`
  enum class Mouse { none, left, middle, right, wheel_up, wheel_down } button = Mouse::none;
  // From 1, for `mouse`; the column counts the display mode's columns (40 or
  // 80), or the cell screen's columns while it is current.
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

class FrontEnd : public ScrollListener, public CellScrollListener {
 public:
  virtual ~FrontEnd() = default;
  void before_scroll(const Screen&) override {}
  // The program waits for a key, switches or ends: show what changed.
  virtual void frame(const Screen& screen) = 0;
  // The program switches to another one, which takes the screen over.
  virtual void before_switch(const Screen& screen) { frame(screen); }
  // Then the switch itself, to `program` with this text screen and keyboard
  // status: a front end that can start the next program from here does so,
  // and returns only when it could not; otherwise the program is unwound
  // (ProgramExit) for whoever started it to carry the switch out.
  virtual void switch_now(std::string_view, const Screen&, std::uint8_t) {}
  // The next key of the line being typed; the screen is what it shows.
  virtual Key read_key(const Screen& screen) = 0;
  // The next key a program waits for (Console::read_key): PageUp and
  // PageDown are the program's, and a mouse press on the screen is a key.
  // A front end without a mouse takes the keys of a line.
  virtual Key read_program_key(const Screen& screen) { return read_key(screen); }
  // Whether keys are typed already that the line being typed has not read
  // yet: the line editor then leaves the frame of the key before to the
  // keys after it. A front end that says so draws the screen itself before
  // it waits for more.
  virtual bool keys_waiting() { return false; }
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

  // A key the program waits for, waited for at most `wait`: nullopt when
  // none came. A front end that cannot wait for a while waits for the key.
  virtual std::optional<Key> read_program_key_for(const Screen& screen, std::chrono::milliseconds) {
    return read_program_key(screen);
  }

  // The cell screen. Each operation has the colour text screen's meaning;
  // a front end that draws no cells shows the cell screen folded into the
  // colour text memory (folded_screen), and its window is 80 x 25.
  // The window's size in cells, which a cell screen made current takes.
  virtual CellSize window_size() { return min_cell_size; }
  virtual ColourDepth colour_depth() const { return ColourDepth::sixteen; }
  void before_scroll(const CellScreen& cells) override { before_scroll(folded_screen(cells)); }
  virtual void frame(const CellScreen& cells) { frame(folded_screen(cells)); }
  virtual void before_switch(const CellScreen& cells) { before_switch(folded_screen(cells)); }
  // A front end that draws cells gives Key::resize, once the window has
  // changed size, to a program waiting for a key; in a typed line the
  // console resizes the screen itself and the line goes on.
  virtual Key read_key(const CellScreen& cells) { return read_key(folded_screen(cells)); }
  virtual Key read_program_key(const CellScreen& cells) {
    return read_program_key(folded_screen(cells));
  }
  virtual std::optional<Key> read_program_key_for(const CellScreen& cells,
                                                  std::chrono::milliseconds wait) {
    return read_program_key_for(folded_screen(cells), wait);
  }
  virtual void line_done(const CellScreen& cells, std::string_view line) {
    line_done(folded_screen(cells), line);
  }
  // The program turns from one screen to the other: what the screen it
  // leaves shows and was not shown yet (a transcript writes it out).
  virtual void screen_left(const Screen&) {}
  virtual void screen_left(const CellScreen& cells) { screen_left(folded_screen(cells)); }
  // The keys the program offers now (none: an empty list). A front end with
  // nowhere to show them passes them over.
  virtual void offer_keys(const std::vector<OfferedKey>&) {}
};

}  // namespace volan

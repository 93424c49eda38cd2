// The console services every program of the suite reaches the weaver through:
// a 25-row colour text screen kept in a 16 KiB colour text memory, typed
// lines, a line printer, screen-image files, one keyboard status byte, one
// display port, and starting another program of the suite by name.
//
// A program is a function `void run(Console&)`. It never returns to its
// caller in the ordinary way: switch_program, end_program and a closed input
// unwind it with a ProgramExit, which the front end that started it handles.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/screen/cells.h"
#include "console/screen/screen.h"
#include "printout/print_head.h"

namespace volan {

class FrontEnd;
struct Key;
struct OfferedKey;
enum class PrinterResult;

// One item of a print statement.
struct Text {
  std::string text;
};
struct Number {
  float value;
};
struct Tab {
  int column;
};
struct Spc {
  int count;
};
// ";" joins two items with nothing between them; "," moves on to the next
// 14-column print zone. A statement whose last item is not a separator ends
// the line.
struct Separator {
  char mark;
};
inline constexpr Separator semi{';'};
inline constexpr Separator comma{','};

struct Item {
  std::variant<Text, Number, Tab, Spc, Separator> v;
  Item(const char* s) : v(Text{s}) {}
  Item(std::string s) : v(Text{std::move(s)}) {}
  Item(std::string_view s) : v(Text{std::string(s)}) {}
  Item(Text t) : v(std::move(t)) {}
  Item(Number n) : v(n) {}
  Item(Tab t) : v(t) {}
  Item(Spc s) : v(s) {}
  Item(Separator s) : v(s) {}
};
inline Number num(float x) { return Number{x}; }
inline Tab tab(int n) { return Tab{n}; }
inline Spc spc(int n) { return Spc{n}; }
// A one-character text, as a program builds character 13, 8 or 27.
inline Text chr(int code) { return Text{std::string(1, static_cast<char>(code))}; }

// A target of input_values: a number or a text variable of the program.
struct Target {
  std::variant<float*, std::string*> v;
  Target(float* f) : v(f) {}
  Target(std::string* s) : v(s) {}
};

// How a program run ended. Thrown by switch_program, end_program and by
// input_values when the input is closed or the weaver presses Ctrl-C.
struct ProgramExit {
  enum Kind { ended, switched, input_closed, interrupted } kind;
  std::string program;  // the program switched to
};

// The result of a screen-image file operation; `message` says why it failed.
struct ImageResult {
  bool ok = true;
  std::string message;
};

// Why a screen-image file could not be saved or loaded, for the words the
// suite gives it.
struct ImageProblem {
  enum Kind {
    save_unnamed,         // no file name
    save_outside_memory,  // the part to save is not in the colour text memory
    cannot_save,          // `error` says why
    save_read_only,       // an old file of that name is read-only, and kept
    save_not_regular,     // a FIFO, socket or device of that name, kept
    load_unnamed,
    cannot_open,
    not_an_image,
    cannot_read,
    too_large,            // longer than the whole memory
    cut_short,            // shorter than its header says
    load_outside_memory,  // it would reach beyond the colour text memory
  } kind;
  std::string file;
  int error = 0;  // the errno, where there is one
};

// The result of a text-file operation: the text read, or why it failed.
struct FileResult {
  bool ok = true;
  std::string message;
  std::string text;
};

// Why a text file could not be read or saved, for the words the suite gives it.
struct FileProblem {
  enum Kind {
    unnamed,
    bad_name,     // a name the file system would read otherwise (character 0)
    cannot_open,  // `error` says why
    not_regular,  // a device, a pipe, anything but a file or a folder
    too_large,    // more than `limit` bytes
    cannot_read,
    cannot_save,
    save_read_only,    // a file there that may not be written is not replaced
    save_not_regular,  // a FIFO, socket or device there is not replaced
  } kind;
  std::string file;
  int error = 0;
  std::size_t limit = 0;
};

// What the suite around the console decides: where a switch to a program
// that is not installed goes, and the words of the console's refusals.
struct ConsolePolicy {
  std::string fallback_program;  // "" ends the program instead
  std::function<std::string(std::string_view program)> not_installed;
  std::function<std::string(const ImageProblem&)> image_refusal;
  std::function<std::string(const FileProblem&)> file_refusal;
};

inline constexpr int keyboard_status_segment = 0;
inline constexpr int keyboard_status_offset = 1047;
inline constexpr int caps_lock_bit = 0x40;
inline constexpr int color_memory_segment = 0xB800;
inline constexpr int mode_control_port = 0x3D8;

class Console {
 public:
  Console(FrontEnd& front, const ConsolePolicy& policy, const Screen& initial,
          std::uint8_t keyboard_status);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Screen. The statements below (clear, locate, colours, print, typed
  // lines, keys) work on whichever screen is current: the colour text screen
  // the program starts on, or the cell screen.
  //
  // The cell screen: as many columns and rows as the window has (80 x 25 at
  // the least, within max_cell_size), each cell a character with a 24-bit
  // foreground and background. Making it current sizes it to the window; it
  // keeps what it showed when it is made current again at the same size.
  // The colour text screen comes back as it was; the memory, peek and poke,
  // the width and screen-image files are always the colour text screen's.
  void use_cell_screen();
  void use_text_screen();
  bool cell_screen_current() const { return cells_current_; }
  // The current screen's size: 40 or 80 columns by 25 rows, or the cell
  // screen's.
  int screen_columns() const;
  int screen_rows() const;
  // How many colours the cell screen is shown in (the sixteen, the nearest
  // of 256, every 24-bit colour), for a program that chooses its colours
  // to stay distinct on sixteen.
  ColourDepth colour_depth() const;
  // The colours to draw in. On the colour text screen an RGB colour becomes
  // the nearest of the sixteen; set_color on the cell screen takes the
  // sixteen colours' RGB.
  void set_rgb(Rgb foreground, Rgb background);

  void clear_screen();
  // Row and column from 1. A cursor argument of 0 hides the cursor, any other
  // value shows it; without one the cursor keeps its state.
  void locate(int row, int column);
  void locate(int row, int column, int cursor);
  void set_color(int foreground, int background);
  void set_text_mode(int mode, int color);
  void print_items(std::initializer_list<Item> items);
  void print_items(const std::vector<Item>& items);
  void print_picture(std::string_view picture, float value);
  // Cells as they are, each character in its own colours, along the row
  // from `row`, `column` (from 1) as far as the row goes, for a program
  // that keeps its own picture of the screen; the cursor left after the
  // last, the colours the last one's (on the colour text screen each the
  // nearest of the sixteen).
  void print_cells(int row, int column, std::span<const Cell> cells);

  // Printer.
  void printer_items(std::initializer_list<Item> items);
  void printer_items(const std::vector<Item>& items);
  void printer_picture(std::string_view picture, float value);

  // Sends what the printer statements have gathered (done whenever the
  // program waits for a line, switches or ends).
  void flush_printer();

  // Keyboard: prompt, "? " when flagged, then one typed line whose
  // comma-separated fields go to the targets in order.
  void input_values(std::string_view prompt, bool question_mark,
                    std::initializer_list<Target> targets);

  // Keyboard: one key, waited for with the screen shown (the cursor as the
  // program left it): a character (a capital with Caps Lock on), Return,
  // Backspace, Escape, Tab, Shift-Tab, an arrow, PageUp, PageDown, Home, End,
  // Insert, Delete, F1 to F10, or a mouse press or wheel turn on a screen
  // cell. A closed input (or Ctrl-D) and Ctrl-C unwind the program as they
  // do from a typed line. Keys and typed lines mix in one program.
  Key read_key();
  // The same, waiting at most `wait`: nullopt when no key came by then. On
  // the cell screen a key of kind Key::resize says the window changed size:
  // the cell screen has the new size, cleared, for the program to draw again.
  std::optional<Key> read_key_for(std::chrono::milliseconds wait);

  // The keys the program names for the weaver, each with a short label,
  // which a front end may show (the web page as buttons that send them); an
  // empty list offers none. A switch to another program offers none.
  void offer_keys(std::vector<OfferedKey> keys);

  // Rings the bell (the terminal's, the page's), for a program that wants
  // the weaver to look up.
  void ring_bell();

  // Program switching; neither returns.
  [[noreturn]] void switch_program(std::string_view name);
  [[noreturn]] void end_program();

  // Drafts, where the weaver keeps them: the draft a run derived, as the
  // text of a WIF file, becomes a new file; where none are kept nothing is
  // written and nothing shows. A draft that cannot be written shows one line
  // saying why, and the program goes on.
  void keep_draft(std::string_view program, std::string_view wif_text);
  // A run whose draft no file can hold: shows why, where drafts are kept.
  void cannot_keep_draft(std::string_view reason);

  // Screen-image files.
  ImageResult save_screen_image(std::string_view file_name, int segment, int offset, int length);
  ImageResult load_screen_image(std::string_view file_name, int segment, int offset);

  // Text files, named as typed. Reading takes a regular file of at most
  // `max_bytes` and refuses anything else (a folder, a device, a pipe)
  // without waiting on it. Saving writes a new file and puts it in place
  // whole; an existing file is replaced only when `replace` is set.
  FileResult read_text_file(std::string_view file_name, std::size_t max_bytes);
  bool file_exists(std::string_view file_name) const;
  FileResult save_text_file(std::string_view file_name, std::string_view text, bool replace);

  // Machine memory and the display port.
  std::uint8_t peek_byte(int segment, int offset) const;
  void poke_byte(int segment, int offset, std::uint8_t value);
  void port_write(int port, std::uint8_t value);

  // The cursor of the current screen, from 1, as `locate` takes it.
  int cursor_row() const { return cells_current_ ? cells_->row() + 1 : screen_.row + 1; }
  int cursor_column() const { return cells_current_ ? cells_->column() + 1 : screen_.column + 1; }

  // The screen as it is now (its scroll listener is this console's front
  // end), for the front end that started the program; a program asks the
  // operations above instead.
  const Screen& screen() const { return screen_; }
  // The cell screen while it is current, else null.
  const CellScreen* cell_screen() const { return cells_current_ ? cells_.get() : nullptr; }
  std::uint8_t keyboard_status() const { return keyboard_status_; }

 private:
  // Calls f with the current screen, a Screen or a CellScreen.
  template <class F>
  decltype(auto) on_current(F&& f) {
    if (cells_current_) return f(*cells_);
    return f(screen_);
  }
  void emit_screen(const std::vector<Item>& items);
  void show_frame();
  std::optional<Key> program_key(Key key);
  void emit_printer(const std::vector<Item>& items);
  std::optional<std::string> read_line();
  void wait_for_return();
  void show_line(std::string_view text);
  void printer_send(const std::string& bytes);
  bool finish_printer();
  void report_printer(PrinterResult result, const std::string& error);
  ImageResult refused(ImageProblem problem) const;
  FileResult refused(FileProblem problem) const;

  FrontEnd& front_;
  const ConsolePolicy& policy_;
  Screen screen_;
  std::unique_ptr<CellScreen> cells_;  // made when first used
  bool cells_current_ = false;
  std::uint8_t keyboard_status_;
  printout::PrintHead printer_head_;  // no right margin: print zones count on
  bool printer_failed_ = false;
  std::string printer_buffer_;
  bool printer_proven_ = false;  // the printer has taken bytes
  bool keys_offered_ = false;
};

}  // namespace volan

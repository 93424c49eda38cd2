// Turning the screens into terminal output: keeps the picture the terminal
// was last sent and emits only the cells that changed, in the fewest bytes
// it knows: the sixteen display colours by their own SGR codes, other
// colours as the terminal takes them (24-bit, the nearest of 256, the
// nearest of the sixteen), attributes only where they change, and the
// cursor moved by the shortest of the absolute and relative moves, or by
// writing again the cells in between. A blank's foreground is never sent,
// as it cannot be seen. A pure function of the screens it is given.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/screen/cells.h"
#include "console/screen/layout.h"

namespace volan {

inline constexpr int terminal_columns =
    layout_columns;  // the text screen's columns on the terminal

class Renderer {
 public:
  // `depth`: the colours the terminal shows the cell screen's RGB in.
  explicit Renderer(ColourDepth depth = ColourDepth::indexed);
  ColourDepth depth() const { return depth_; }
  // The terminal's size, where it is known (0: not known): a row that
  // fills the terminal's width then runs on into the next by itself.
  void set_terminal_size(int columns, int rows) {
    terminal_columns_ = columns;
    terminal_rows_ = rows;
  }

  // The bytes that bring the terminal from the last frame to this screen.
  std::string frame(const Screen& screen);
  std::string frame(const CellScreen& cells);
  // The same for text-screen cells laid out already, the cursor at `row`,
  // `column` (of the 80 columns).
  std::string frame(const CellGrid& now, int row, int column, bool cursor_shown);
  // The terminal shows something else (start, resize, back from a stop,
  // where the cursor was shown): redraw everything, the cursor's state too.
  void invalidate() {
    valid_ = false;
    cursor_shown_ = -1;
    drawn_lineage_ = 0;
  }
  // The terminal already shows this screen (handed over by the program
  // before): the next frame sends only what differs from it.
  void assume_shown(const Screen& screen);
  void assume_shown(const CellScreen& cells);

  // A colour as the terminal is sent it: one of the sixteen (0 to 15), one
  // of the 256 (kind indexed), or 24-bit; `any` for a blank's foreground.
  using Colour = std::uint32_t;
  static constexpr Colour any = 0xFFFFFFFF;
  struct TermCell {
    std::uint8_t ch = blank;
    bool blink = false;
    Colour fg = 7, bg = 0;
    bool operator==(const TermCell&) const = default;
  };

 private:
  struct Picture {
    int columns = 0, rows = 0;
    std::vector<TermCell> cells;
    const TermCell* row(int r) const {
      return cells.data() + static_cast<std::size_t>(r) * columns;
    }
  };
  void lay_out_text_row(const CellRow& row, TermCell* out) const;
  void lay_out_cells_row(const CellScreen& cells, int r, TermCell* out);
  Colour colour_of(Rgb rgb);
  TermCell term_cell(const Cell& cell);  // a cell screen's cell as the terminal shows it
  // The frame of a picture of `columns` x `rows`: the rows `may_differ`
  // says may have changed, each laid out by `lay_out_row` (only the columns
  // it returns, first and past the last, may differ), are compared with
  // what the terminal shows.
  using Columns = std::pair<int, int>;
  std::string emit(int columns, int rows, const std::function<bool(int)>& may_differ,
                   const std::function<Columns(int, TermCell*)>& lay_out_row, int row, int column,
                   bool cursor_shown);
  // Cell screen row r laid out where it differs from the cells last drawn
  // (all of it unless `known`), those cells kept for the next frame.
  Columns lay_out_changed(const CellScreen& cells, int r, bool known, TermCell* out);
  void style(std::string& out, const TermCell& cell);
  void move_to(std::string& out, const TermCell* row_cells, int row, int column);

  ColourDepth depth_;
  int terminal_columns_ = 0, terminal_rows_ = 0;
  bool valid_ = false;
  Picture last_;               // what the terminal shows
  std::vector<TermCell> row_;  // the row being compared
  // The cell screen last drawn, its version then and its cells (as the
  // terminal shows them when drawn_lineage_ is not 0).
  std::uint64_t drawn_lineage_ = 0, drawn_version_ = 0;
  std::vector<Cell> drawn_cells_;
  // The terminal's pen: colours and blinking, known once set.
  Colour fg_ = 7, bg_ = 0;
  bool blink_ = false;
  bool style_known_ = false;
  // Where the terminal's cursor is, -1 unknown; a column of last_.columns
  // is past the last one, where the terminal waits to wrap.
  int cur_row_ = -1, cur_col_ = -1;
  int cursor_shown_ = -1;  // -1 unknown
  // RGB to terminal colour, the last few looked up (made at the first look,
  // so a program that draws no cells never touches it).
  struct Cached {
    std::uint32_t key = 0xFFFFFFFF;
    Colour colour = 0;
  };
  std::vector<Cached> cache_;
  // The SGR parameters of a colour (38;2;R;G;B at the longest, 19 bytes).
  void append_sgr(std::string& out, Colour c, bool background);
  struct SgrText {
    std::uint32_t key = 0;
    std::uint8_t length = 0;
    char text[19];
  };
  std::vector<SgrText> sgr_cache_;
};

}  // namespace volan

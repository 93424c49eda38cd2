#include "drawdown/dalwick.h"

#include <cstdint>
#include <string>
#include <vector>

#include "console/screen/cp437.h"
#include "draft/wif.h"
#include "drawdown/cloth.h"
#include "drawdown/printout.h"
#include "drawdown/typed.h"
#include "os/capitals.h"
#include "suite/closing.h"
#include "suite/suite.h"

namespace volan::drawdown {

namespace {

constexpr int status_row = 21;
constexpr int legend_row = 22;
constexpr int question_row = 23;
constexpr int answer_row = 24;  // where a typed answer's Return leaves the cursor
constexpr int last_row = 25;
constexpr int most_typed = 32;   // harnesses or treadles of a typed draft
constexpr int print_band = 100;  // picks woven at a time for the printer

struct Opened {
  draft::Draft draft;
  std::string name;  // the file as typed; empty for a typed draft
};

void text_colours(Console& con) { con.set_color(7, 0); }

// A whole row in the text colours, the cursor left on it (its last column
// written, so nothing scrolls).
void write_row(Console& con, int row, const std::string& text) {
  std::string line = text.substr(0, 80);
  line.resize(80, ' ');
  con.locate(row, 1);
  text_colours(con);
  con.print_items({line, semi});
}

// A message at the foot of the screen: row 25, or rows 24 and 25 for a long one.
void show_message(Console& con, const std::string& text) {
  std::string shown = printable(text).substr(0, 160);
  if (shown.size() > 80) {
    write_row(con, answer_row, shown);
    write_row(con, last_row, shown.substr(80));
  } else {
    write_row(con, last_row, shown);
  }
}

// Rows below the question: the rest of a long answer, and earlier messages.
void clear_foot(Console& con) {
  write_row(con, answer_row, "");
  write_row(con, last_row, "");
  con.locate(answer_row, 1);
}

// The text of a whole row as the screen holds it, trailing blanks dropped.
std::string row_text(const Console& con, int row) {
  std::string text;
  for (int c = 0; c < 80; ++c)
    text.push_back(
        static_cast<char>(con.peek_byte(color_memory_segment, 2 * (80 * (row - 1) + c))));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Asks the printer how it is doing, the cursor placed on row 23 column 1
// before (and before any printing). The console shows a failure where the
// cursor is, on one row or two, and a line after it: from row 23 it never
// scrolls the screen, and it is moved to rows 24 and 25, under the question
// row 23 is about to hold.
void printer_news(Console& con) {
  con.flush_printer();
  int rows = con.cursor_row() - question_row;  // 0: nothing shown
  if (rows <= 0) return;
  std::string first = row_text(con, question_row);
  if (rows > 1) write_row(con, last_row, row_text(con, answer_row));
  write_row(con, answer_row, first);
  write_row(con, question_row, "");
}

draft::Mask bit(int n) { return draft::Mask{1} << (n - 1); }

int ask_count(Console& con, const std::string& question) {
  for (;;) {
    float value = 0;
    con.input_values(question, true, {&value});
    if (int n = whole_in_range(value, most_typed)) return n;
    con.print_items({"PLEASE TYPE A WHOLE NUMBER FROM 1 TO 32"});
  }
}

// Numbers over as many lines as needed, up to an empty line; a line with a
// wrong number is typed again, and what was typed before it stays.
std::vector<int> ask_list(Console& con, int highest, const std::string& what, int most,
                          const std::string& one, const std::string& many) {
  std::vector<int> all;
  for (;;) {
    std::string line;
    con.input_values("", true, {&line});
    NumberList list = parse_number_list(line, highest, what);
    if (!list.message.empty()) {
      con.print_items({list.message});
    } else if (list.values.empty()) {
      if (!all.empty()) return all;
      con.print_items({"PLEASE TYPE AT LEAST ONE " + one});
    } else if (all.size() + list.values.size() > static_cast<std::size_t>(most)) {
      con.print_items({"A DRAFT HAS AT MOST " + std::to_string(most) + " " + many});
    } else {
      all.insert(all.end(), list.values.begin(), list.values.end());
    }
  }
}

draft::Mask ask_tie(Console& con, int treadle, int harnesses) {
  for (;;) {
    std::string line;
    con.input_values("TREADLE " + std::to_string(treadle), true, {&line});
    NumberList list = parse_number_list(line, harnesses, "HARNESS");
    if (list.message.empty()) {
      draft::Mask tied = 0;
      for (int h : list.values) tied |= bit(h);
      return tied;
    }
    con.print_items({list.message});
  }
}

draft::Draft type_draft(Console& con) {
  draft::Draft d;
  d.program = "DALWICK";
  con.print_items({""});
  d.harnesses = ask_count(con, "NUMBER OF HARNESSES (1 TO 32)");
  d.treadles = ask_count(con, "NUMBER OF TREADLES (1 TO 32)");
  con.print_items({""});
  con.print_items({"THREADING: THE HARNESS OF EACH THREAD, THREAD 1 FIRST, SEPARATED BY"});
  con.print_items({"COMMAS, ON AS MANY LINES AS NEEDED. AN EMPTY LINE ENDS IT."});
  for (int h : ask_list(con, d.harnesses, "HARNESS", draft::max_threads, "THREAD", "THREADS"))
    d.threading.push_back(bit(h));
  con.print_items({""});
  con.print_items({"TIE-UP: THE HARNESSES EACH TREADLE RAISES, SEPARATED BY COMMAS."});
  con.print_items({"AN EMPTY LINE TIES NOTHING."});
  for (int t = 1; t <= d.treadles; ++t) d.tieup.push_back(ask_tie(con, t, d.harnesses));
  con.print_items({""});
  con.print_items({"TREADLING: THE TREADLE OF EACH PICK, PICK 1 FIRST, SEPARATED BY"});
  con.print_items({"COMMAS, ON AS MANY LINES AS NEEDED. AN EMPTY LINE ENDS IT."});
  for (int t : ask_list(con, d.treadles, "TREADLE", draft::max_picks, "PICK", "PICKS"))
    d.picks.push_back(bit(t));
  return d;
}

Opened open_draft(Console& con) {
  con.port_write(mode_control_port, suite::standard_display_mode);
  text_colours(con);
  con.clear_screen();
  con.print_items({"DALWICK'S *TIDYDRAW* DRAWDOWN PROGRAM"});
  con.print_items({""});
  con.print_items({"THE CLOTH A DRAFT WEAVES, FROM A WIF FILE OF ANOTHER WEAVING PROGRAM"});
  con.print_items({"OR FROM A THREADING, TIE-UP AND TREADLING TYPED HERE."});
  con.print_items({""});
  for (;;) {
    std::string name;
    con.input_values("WIF FILE TO OPEN, OR RETURN TO TYPE A DRAFT", true, {&name});
    if (name.empty()) return {type_draft(con), ""};
    FileResult file = con.read_text_file(name, draft::max_wif_bytes);
    if (!file.ok) {
      con.print_items({printable(file.message)});
      continue;
    }
    draft::ReadResult read = draft::parse_wif(file.text);
    if (read.draft) return {std::move(*read.draft), name};
    con.print_items({printable(draft::describe(read.refusal, name))});
  }
}

// A question on row 23; the rows below it are cleared once it is answered.
std::string ask_on_question_row(Console& con, const std::string& question) {
  con.locate(question_row, 1);
  printer_news(con);
  write_row(con, question_row, "");
  con.locate(question_row, 1);
  std::string answer;
  con.input_values(question, true, {&answer});
  clear_foot(con);
  return answer;
}

// The letter of the answer in capitals, or 0 for anything else.
char ask_next(Console& con) {
  std::string answer = ask_on_question_row(con, "P: PRINT  S: SAVE AS WIF  Q: DONE   WHAT NEXT");
  if (answer.size() != 1) return 0;
  char letter = os::upper(answer[0]);
  return std::string("RLDUPSQ").find(letter) != std::string::npos ? letter : 0;
}

bool ask_yes(Console& con, const std::string& question) {
  for (;;) {
    clear_foot(con);
    std::string answer;
    con.input_values(question, true, {&answer});
    if (answer == "Y" || answer == "y") return true;
    if (answer == "N" || answer == "n") return false;
  }
}

void print_draft(Console& con, const Opened& o) {
  con.locate(question_row, 1);  // where a failure as printing starts shows
  const draft::Draft& d = o.draft;
  // A file's title is UTF-8; a typed name is already the printer's code page 437.
  std::string title = !d.title.empty()  ? utf8_text_cp437(d.title)
                      : !o.name.empty() ? printable(o.name)
                                        : "TYPED DRAFT";
  con.printer_items({title});
  con.printer_items({counts_line(d)});
  for (int first = 0; first < d.pick_count(); first += print_band)
    for (const std::string& line : drawdown_lines(d, first, print_band)) con.printer_items({line});
  con.printer_items({""});
  con.printer_items({""});
  printer_news(con);
}

void save_draft(Console& con, const Opened& o) {
  std::string name = ask_on_question_row(con, "WIF FILE TO SAVE AS (RETURN: NONE)");
  if (name.empty()) return show_message(con, "NOTHING SAVED");
  draft::Draft written = o.draft;
  written.program = "DALWICK";
  std::string text = draft::format_wif(written);
  // Never saved as a file that would not open again.
  if (draft::WriteResult fits = draft::check_wif(text); !fits.ok)
    return show_message(con, fits.reason);
  bool replace = con.file_exists(name);
  if (replace && !ask_yes(con, "THAT FILE EXISTS. REPLACE IT (Y/N)"))
    return show_message(con, "NOTHING SAVED");
  FileResult saved = con.save_text_file(name, text, replace);
  show_message(con, saved.ok ? "SAVED AS " + name : saved.message);
}

// Steps through the cloth until the weaver is done.
void show_drawdown(Console& con, const Opened& o) {
  ThreadColours colours = thread_colours(o.draft);
  int threads = o.draft.threads(), picks = o.draft.pick_count();
  Position at;
  text_colours(con);
  con.clear_screen();
  for (;;) {
    paint_window(con, o.draft, colours, at);
    write_row(con, legend_row, "R: NEXT 80 THREADS  L: 80 BEFORE  D: NEXT 20 PICKS  U: 20 BEFORE");
    switch (ask_next(con)) {
      case 'R':
        at = moved(at, Move::right, threads, picks);
        break;
      case 'L':
        at = moved(at, Move::left, threads, picks);
        break;
      case 'D':
        at = moved(at, Move::down, threads, picks);
        break;
      case 'U':
        at = moved(at, Move::up, threads, picks);
        break;
      case 'P':
        print_draft(con, o);
        break;
      case 'S':
        save_draft(con, o);
        break;
      case 'Q':
        return;
      default:
        show_message(con, "PLEASE TYPE R, L, D, U, P, S OR Q");
        break;
    }
  }
}

// What rows 1 to 20 show now, read back from the colour text memory of the
// 80-column screen.
Window shown_cells(const Console& con) {
  Window w;
  for (int r = 0; r < window_picks; ++r)
    for (int c = 0; c < window_threads; ++c) {
      int at = 2 * (80 * r + c);
      w[r][c] = {con.peek_byte(color_memory_segment, at),
                 con.peek_byte(color_memory_segment, at + 1)};
    }
  return w;
}

}  // namespace

void paint_window(Console& con, const draft::Draft& d, const ThreadColours& colours, Position at) {
  for (const CellRun& run : changed_runs(shown_cells(con), window_cells(d, colours, at))) {
    con.locate(run.row + 1, run.column + 1);
    con.set_color(run.attr & 15, run.attr >> 4);
    con.print_items({run.text, semi});
  }
  write_row(con, status_row, status_line(d, at));
}

// File names are typed as the file system has them, in small letters too:
// Caps Lock, which the two-shuttle designer leaves on for the programs after
// it, is off while the drawdown program asks its questions, and as it was
// again for the closing choice and the programs after.
void run_dalwick(Console& con) {
  for (;;) {
    std::uint8_t status = con.peek_byte(keyboard_status_segment, keyboard_status_offset);
    con.poke_byte(keyboard_status_segment, keyboard_status_offset, status & ~caps_lock_bit);
    Opened opened = open_draft(con);
    show_drawdown(con, opened);
    con.poke_byte(keyboard_status_segment, keyboard_status_offset, status);
    text_colours(con);
    con.clear_screen();
    suite::closing_choice(con, suite::ClosingVariant{});
  }
}

}  // namespace volan::drawdown

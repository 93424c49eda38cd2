#include "editor/editor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <optional>

#include "console/screen/cp437.h"
#include "console/screen/format.h"
#include "console/screen/layout.h"
#include "draft/wif.h"
#include "editor/blocks.h"
#include "editor/colour_names.h"
#include "editor/colours.h"
#include "editor/files.h"
#include "editor/kept.h"
#include "editor/model.h"
#include "editor/printout.h"
#include "editor/view.h"
#include "os/capitals.h"
#include "suite/suite.h"
#include "weaving/at_loom.h"

namespace volan::editor {

namespace {

Key letter(char c) { return Key{Key::character, static_cast<std::uint8_t>(c)}; }
Key kind(Key::Kind k) { return Key{k}; }
std::vector<OfferedKey> offered_keys();

// The low four bits are the letters' colour and the high ones the background's, which is how
// write_row takes it apart.
constexpr std::uint8_t text_colours = 0x07;

constexpr int most_copies = draft::max_threads;

// A whole row in the text colours (its last column written, so nothing
// scrolls), the cursor left at its start.
void write_row(Console& con, int row, const std::string& text) {
  std::size_t width = con.screen_columns();
  std::string line = text.substr(0, width);
  line.resize(width, ' ');
  con.set_color(text_colours & 15, text_colours >> 4);
  con.locate(row, 1);
  con.print_items({line, semi});
  con.locate(row, 1);
}

// The text of a whole row as the screen holds it, trailing blanks dropped.
std::string row_text(const Console& con, int row) {
  if (const CellScreen* cells = con.cell_screen()) return cells->row_text(row - 1);
  std::string text;
  for (int c = 0; c < 80; ++c)
    text.push_back(
        static_cast<char>(con.peek_byte(color_memory_segment, 2 * (80 * (row - 1) + c))));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// What the draft library noticed in a file, as one message.
std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += (all.empty() ? "" : "; ") + line;
  return all;
}

// A name to save as: one without a dot in its last part gets ".wif".
std::string with_extension(const std::string& name) {
  std::size_t slash = name.find_last_of('/');
  std::string_view last = std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1);
  if (last.empty() || last.find('.') != std::string_view::npos) return name;
  return name + ".wif";
}

// What lowering a count would drop: "4 THREADS AND 2 TIES ARE ON HARNESS 4:
// DROP THEM"; empty when nothing would go.
std::string dropped(const std::vector<std::pair<int, const char*>>& counts, const char* what,
                    const char* whats, int first, int last) {
  std::string parts;
  int items = 0, total = 0;
  for (auto [n, name] : counts) {
    if (n == 0) continue;
    parts += (parts.empty() ? "" : " AND ") + std::to_string(n) + " " + name + (n > 1 ? "S" : "");
    ++items;
    total += n;
  }
  if (items == 0) return "";
  bool one = items == 1 && total == 1;
  std::string where = first == last ? std::string(what) + " " + std::to_string(first)
                                    : std::string(whats) + " " + std::to_string(first) + " TO " +
                                          std::to_string(last);
  return parts + (one ? " IS ON " : " ARE ON ") + where + (one ? ": DROP IT" : ": DROP THEM");
}

// legend cuts the name at 14 characters to line up what follows; the longest here has 12.
const char* grid_name(const draft::Draft& d, Grid grid) {
  switch (grid) {
    case Grid::threading:
      return "THREADING";
    case Grid::tieup:
      return "TIE-UP";
    case Grid::treadling:
      return d.liftplan() ? "LIFTPLAN" : "TREADLING";
    case Grid::warp_colours:
      return "WARP COLOURS";
    case Grid::weft_colours:
      return "WEFT COLOURS";
  }
  return "";
}

class Session {
 public:
  Session(Console& con, draft::Draft draft, const EditOptions& options)
      : con_(con),
        options_(options),
        file_(options.file),
        own_name_(!options.file.empty() && options.wif_file) {
    open_model(std::move(draft));
    if (!options.saved) model_->mark_unsaved();
    if (own_name_) noted_ = options.note ? *options.note : note_file(con, file_);
  }

  Edited run();

 private:
  void open_model(draft::Draft draft) {
    model_ = std::make_unique<Model>(std::move(draft), display_rgb());
    view_ = View{};
  }
  Scene scene() const {
    return {model_->draft(),
            model_->cursor(),
            kind_,
            model_->floats(),
            model_->float_limit(),
            model_->modified(),
            &model_->float_counter(),
            con_.colour_depth() != ColourDepth::sixteen};
  }
  int question_row() const { return question_row_of(con_.screen_rows()); }
  int message_row() const { return message_row_of(con_.screen_rows()); }
  int float_row() const { return float_row_of(con_.screen_rows()); }
  void redraw_all() {
    con_.set_color(7, 0);
    con_.clear_screen();
  }
  void legend();
  void message(const std::string& text);
  bool act(const Key& key);  // false: done
  void command(Command c, const Key& key);
  void press(const Key& key);
  void apply(const Operation& op) {
    Outcome out = model_->apply(op);
    if (out.kind == Outcome::refused) message(out.message);
    // A liftplan has no tie-up to stand in: on to the grid beyond it.
    if (model_->draft().liftplan() && model_->cursor().grid == Grid::tieup) {
      const Move* move = std::get_if<Move>(&op);
      bool back = move && move->motion == Motion::previous_grid;
      model_->apply(Move{back ? Motion::previous_grid : Motion::next_grid});
    }
  }
  // A typed line on row 24; `keep_message`: the message on row 25 (why the
  // question is asked again) stays while it is answered.
  std::string ask(const std::string& question, bool keep_message = false);
  std::optional<int> ask_number(const std::string& question, int lowest, int highest,
                                bool even = false);
  // Y or N; an empty answer is none where `empty_back` (the way back, as
  // the caller takes it), and refused where a question must be answered.
  std::optional<bool> ask_yes(const std::string& question, bool empty_back = true);
  bool save();
  bool replace_if_changed(const std::string& name);
  bool save_changes_first();
  // What fewer harnesses or treadles would drop, as the question asks it.
  std::string harness_losses(int count) const;
  std::string treadle_losses(int count) const;
  // True when nothing would be lost, or the weaver says to drop it.
  bool keep_or_drop(const std::string& losses) {
    return losses.empty() || ask_yes(losses + " (Y/N)").value_or(false);
  }
  void open_file();
  void begin_new();
  void print();
  void show_keys();
  void keys_page();
  void show_colours();
  void next_long_float();
  void ask_colour();
  void numbered_colour(int n);
  void ask_title();
  void blocks(bool substitute);
  int page() const;

  Console& con_;
  const EditOptions& options_;
  std::string file_;
  bool own_name_;  // file_ names a WIF file that Return at S saves into
  // What file_ held when it was opened, or last saved (`noted_saved_`).
  FileNote noted_;
  bool noted_saved_ = false;
  std::unique_ptr<Model> model_;
  View view_;
  ViewKind kind_ = ViewKind::colour;
  bool message_shown_ = false;
  bool message_long_ = false;  // the message shown takes row 24 too
  // Handed to the next drawing and then set again; the wheel clears it, so that for one drawing
  // the view may stay where it was scrolled, away from the cursor.
  bool follow_ = true;
};

void Session::message(const std::string& text) {
  std::size_t width = con_.screen_columns();
  std::string shown = printable(text).substr(0, 2 * width);
  message_long_ = shown.size() > width;
  if (message_long_) {
    write_row(con_, question_row(), shown);
    write_row(con_, message_row(), shown.substr(width));
  } else {
    write_row(con_, message_row(), shown);
  }
  message_shown_ = true;
}

// Row 24 while no question is asked: where the cursor is, the view, the
// mark, whether the changes are saved, and how to see the keys.
void Session::legend() {
  const draft::Draft& d = model_->draft();
  std::string text = grid_name(d, model_->cursor().grid);
  text.resize(14, ' ');
  text += kind_ == ViewKind::colour      ? "COLOUR VIEW"
          : kind_ == ViewKind::structure ? "STRUCTURE VIEW"
                                         : "CLOTH VIEW";
  text.resize(30, ' ');
  if (const std::optional<Mark>& m = model_->mark())
    text +=
        (m->axis == Axis::threads ? "MARK: THREAD " : "MARK: PICK ") + std::to_string(m->index + 1);
  text.resize(50, ' ');
  if (model_->modified()) text += "NOT SAVED";
  text.resize(64, ' ');
  text += "H OR F1: KEYS";
  if (row_text(con_, question_row()) != text.substr(0, text.find_last_not_of(' ') + 1))
    write_row(con_, question_row(), text);
}

std::string Session::ask(const std::string& question, bool keep_message) {
  if (!keep_message) write_row(con_, message_row(), "");
  write_row(con_, question_row(), "");
  std::string answer;
  std::uint64_t scrolls = con_.screen().scrolls;
  con_.input_values(question, true, {&answer});
  // A long answer that ran past row 25 scrolled the draft up: draw it anew.
  if (con_.screen().scrolls != scrolls) redraw_all();
  write_row(con_, message_row(), "");
  write_row(con_, question_row(), "");
  message_shown_ = false;
  return answer;
}

// A whole number in range (an even one where `even`); an empty answer is
// none. Anything else shows a line and asks again.
std::optional<int> Session::ask_number(const std::string& question, int lowest, int highest,
                                       bool even) {
  std::string range = "FROM " + std::to_string(lowest) + " TO " + std::to_string(highest);
  for (bool again = false;; again = true) {
    std::string answer = ask(question, again);
    if (answer.empty()) return std::nullopt;
    // A number as everywhere in the suite ("8.0" is 8), whole and in range.
    ParsedNumber n = parse_number(answer);
    if (n.error == NumberError::none && n.value >= static_cast<float>(lowest) &&
        n.value <= static_cast<float>(highest) && std::floor(n.value) == n.value &&
        (!even || static_cast<int>(n.value) % 2 == 0))
      return static_cast<int>(n.value);
    message((even ? "PLEASE TYPE AN EVEN NUMBER " : "PLEASE TYPE A WHOLE NUMBER ") + range);
  }
}

std::optional<bool> Session::ask_yes(const std::string& question, bool empty_back) {
  for (bool again = false;; again = true) {
    std::string answer = ask(question, again);
    if (answer.empty() && empty_back) return std::nullopt;
    if (answer == "Y" || answer == "y") return true;
    if (answer == "N" || answer == "n") return false;
    message("PLEASE TYPE Y OR N");
  }
}

// The whole draft to the printer, with the cursor on row 23 column 1
// first: a failure the console shows where the cursor is (one row or two,
// and a line after it), as the bytes go or once they are all given, never
// scrolls the screen from there, and is moved to rows 24 and 25; the view
// draws row 23 again.
void Session::print() {
  con_.set_color(7, 0);
  con_.locate(float_row(), 1);
  draft::Draft shown = model_->draft();
  if (shown.title.empty()) shown.title = cp437_text_utf8(file_);  // a file's name, as typed
  // A marked range prints only its threads or picks.
  const std::string text = draft_printout(shown, model_->range());
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    con_.printer_items({text.substr(at, end - at)});
    at = end + 1;
  }
  con_.flush_printer();
  int rows = con_.cursor_row() - float_row();
  if (rows <= 0) return message("SENT TO THE PRINTER");
  std::string first = row_text(con_, float_row());
  std::string second = rows > 1 ? row_text(con_, question_row()) : "";
  write_row(con_, float_row(), "");
  message(second.empty() ? first
                         : first + std::string(con_.screen_columns() - first.size(), ' ') + second);
}

// S: the name asked (Return keeps the file's own, where it has one); a name
// that is there already asks before it is replaced. True when saved.
bool Session::save() {
  std::string name = ask(own_name_ ? "WIF FILE TO SAVE AS (RETURN: THE SAME)"
                                   : "WIF FILE TO SAVE AS (RETURN: NONE)");
  if (name.empty() && own_name_) name = file_;
  if (name.empty()) {
    message("NOTHING SAVED");
    return false;
  }
  // The file's own name is that file, with a dot or without.
  if (!own_name_ || name != file_) name = with_extension(name);
  bool same = own_name_ && name == file_;
  draft::Draft written = model_->draft();
  keep_float_limit(written, model_->float_limit());
  written.program = options_.program;
  written.program_version.clear();  // the suite's own version
  std::string text = draft::format_wif(written);
  // Never saved as a file that would not open again.
  if (draft::WriteResult fits = draft::check_wif(text); !fits.ok) {
    message(fits.reason);
    return false;
  }
  bool asked_yes = same ? replace_if_changed(name)
                        : !con_.file_exists(name) ||
                              ask_yes("THAT FILE EXISTS. REPLACE IT (Y/N)").value_or(false);
  if (!asked_yes) {
    message("NOTHING SAVED");
    return false;
  }
  FileResult saved = con_.save_text_file(name, text, con_.file_exists(name));
  if (!saved.ok) {
    message(saved.message);
    return false;
  }
  model_->mark_saved();
  file_ = name;
  own_name_ = true;
  noted_ = note_of(text);
  noted_saved_ = true;
  message("SAVED AS " + name);
  return true;
}

// A save into the draft's own file: where the file no longer holds what it
// held when the editor opened it or last saved it (someone else saved it,
// or removed it), the weaver is asked first. True when the save goes on.
bool Session::replace_if_changed(const std::string& name) {
  FileNote now = note_file(con_, name);
  if (now == noted_) return true;
  if (noted_.kind == FileNote::absent)
    return ask_yes("THAT FILE EXISTS. REPLACE IT (Y/N)").value_or(false);
  std::string since = noted_saved_ ? " SINCE IT WAS SAVED" : " SINCE IT WAS OPENED";
  std::string question = now.kind == FileNote::absent
                             ? printable(name) + " HAS BEEN REMOVED" + since + ": SAVE IT (Y/N)"
                             : printable(name) + " HAS CHANGED" + since + ": REPLACE IT (Y/N)";
  return ask_yes(question).value_or(false);
}

std::string Session::harness_losses(int count) const {
  const draft::Draft& d = model_->draft();
  if (count >= d.harnesses) return "";
  draft::Mask beyond = ~draft::Mask{0} << count;
  int threads = 0, ties = 0, lifts = 0;
  for (draft::Mask m : d.threading) threads += (m & beyond) != 0;
  for (draft::Mask m : d.tieup) ties += std::popcount(m & beyond);
  if (d.liftplan())
    for (draft::Mask m : d.picks) lifts += std::popcount(m & beyond);
  return dropped({{threads, "THREAD"}, {ties, "TIE"}, {lifts, "LIFT"}}, "HARNESS", "HARNESSES",
                 count + 1, d.harnesses);
}

std::string Session::treadle_losses(int count) const {
  const draft::Draft& d = model_->draft();
  if (count >= d.treadles) return "";
  draft::Mask beyond = ~draft::Mask{0} << count;
  int picks = 0, ties = 0;
  for (draft::Mask m : d.picks) picks += (m & beyond) != 0;
  for (int k = count; k < static_cast<int>(d.tieup.size()); ++k) ties += std::popcount(d.tieup[k]);
  return dropped({{picks, "PICK"}, {ties, "TIE"}}, "TREADLE", "TREADLES", count + 1, d.treadles);
}

// Before the draft is left: with unsaved changes, whether to save them.
// False when the weaver wanted them saved and they were not, or answered
// Return: the draft stays open.
bool Session::save_changes_first() {
  if (!model_->modified()) return true;
  std::optional<bool> yes = ask_yes("SAVE CHANGES (Y/N)");
  if (!yes) return false;  // Return: back to the draft, nothing saved or left
  if (!*yes) return true;
  return save();
}

void Session::open_file() {
  if (!save_changes_first()) return;
  std::string name = ask("DRAFT FILE TO OPEN (RETURN: NONE)");
  if (name.empty()) return message("NOTHING OPENED");
  OpenedFile read = open_draft_file(con_, name);
  if (!read.draft) return message(read.refusal);
  open_model(std::move(*read.draft));
  file_ = name;
  own_name_ = read.wif;
  noted_ = read.note;
  noted_saved_ = false;
  redraw_all();
  message(read.warnings.empty() ? "OPENED " + name : joined(read.warnings));
}

void Session::begin_new() {
  if (!save_changes_first()) return;
  // All four counts are asked before the Model is replaced, so an empty answer at any of them
  // leaves the present draft in place.
  std::optional<int> threads = ask_number("NUMBER OF THREADS (1 TO 10000)", 1, draft::max_threads);
  if (!threads) return message("NO NEW DRAFT");
  std::optional<int> picks = ask_number("NUMBER OF PICKS (1 TO 10000)", 1, draft::max_picks);
  if (!picks) return message("NO NEW DRAFT");
  std::optional<int> harnesses =
      ask_number("NUMBER OF HARNESSES (1 TO 64)", 1, draft::max_harnesses);
  if (!harnesses) return message("NO NEW DRAFT");
  std::optional<int> treadles = ask_number("NUMBER OF TREADLES (1 TO 64)", 1, draft::max_treadles);
  if (!treadles) return message("NO NEW DRAFT");
  open_model(new_draft(*threads, *picks, *harnesses, *treadles));
  // The new draft has no file yet; with own_name_ false, Return at S saves nothing instead of
  // writing over the last file.
  file_.clear();
  own_name_ = false;
  redraw_all();
}

// H or F1: the keys, from the table of keys, until any key; then the
// colours until another. A window resized meanwhile shows the same page
// again at its new size.
void Session::show_keys() {
  keys_page();
  while (con_.read_key().kind == Key::resize) keys_page();
  show_colours();
  while (con_.read_key().kind == Key::resize) show_colours();
  redraw_all();
}

void Session::keys_page() {
  redraw_all();
  con_.print_items({"THE EDITOR'S KEYS"});
  std::vector<const Binding*> table;
  for (const Binding& b : key_table())
    if (*b.names) table.push_back(&b);
  std::size_t half = (table.size() + 1) / 2;
  for (std::size_t i = 0; i < table.size(); ++i) {
    std::string line = table[i]->names;
    line.resize(10, ' ');
    line += table[i]->does;
    con_.locate(3 + static_cast<int>(i % half), i < half ? 1 : 41);
    con_.print_items({line.substr(0, 39), semi});
  }
  con_.locate(4 + static_cast<int>(half), 1);
  con_.print_items({"A MOUSE PRESS ON A CELL TOGGLES IT; THE WHEEL SCROLLS THE PICKS."});
  con_.print_items({"A SMALL LETTER DOES WHAT ITS CAPITAL DOES."});
  write_row(con_, question_row(), "PRESS ANY KEY FOR THE COLOURS");
  con_.locate(question_row(), 30, 0);
}

// The second page of the keys: the colour names E takes, and the draft's
// own colours by the numbers 1 to 9 give them.
void Session::show_colours() {
  redraw_all();
  con_.print_items({"COLOURS BY NAME (E IN THE WARP OR WEFT COLOURS)"});
  con_.print_items({""});
  std::string line;
  for (const NamedColour& n : colour_names()) {
    if (line.size() + std::string_view(n.name).size() + 2 > 80) {
      con_.print_items({line});
      line.clear();
    }
    line += line.empty() ? n.name : std::string(", ") + n.name;
  }
  con_.print_items({line});
  con_.print_items({"OR RED, GREEN AND BLUE FROM 0 TO 255 (200,30,40), OR #C81E28."});
  con_.print_items({""});
  con_.print_items({"THE DRAFT'S COLOURS, IN ORDER OF USE (1 TO 9 IN THE WARP OR WEFT COLOURS)"});
  con_.print_items({""});
  std::vector<draft::Rgb> used = draft::colours_in_order_of_use(model_->draft());
  int row = con_.cursor_row();
  for (std::size_t i = 0; i < used.size() && i < 9; ++i) {
    draft::Rgb c = used[i];
    con_.locate(row + static_cast<int>(i % 3), 1 + 26 * static_cast<int>(i / 3));
    con_.set_color(7, 0);
    con_.print_items({std::to_string(i + 1) + " ", semi});
    int shown = nearest_colour(c);
    con_.set_color(shown, shown);
    con_.print_items({"  ", semi});
    con_.set_color(7, 0);
    con_.print_items(
        {" " + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b), semi});
  }
  if (used.size() > 9) {
    con_.locate(row + 3, 1);
    con_.print_items(
        {"AND " + std::to_string(used.size() - 9) + " MORE, SHOWN WITH A DOT (E GIVES THEM)"});
  }
  write_row(con_, question_row(), "PRESS ANY KEY TO GO BACK TO THE DRAFT");
  con_.locate(question_row(), 38, 0);
}

// E: the colour of the thread or pick under the cursor (of the range,
// where one is marked), asked.
void Session::ask_colour() {
  Grid g = model_->cursor().grid;
  if (g != Grid::warp_colours && g != Grid::weft_colours) return apply(SetColour{});
  for (bool again = false;; again = true) {
    std::string answer = ask("COLOUR (RED, GREEN, BLUE FROM 0 TO 255, OR A NAME)", again);
    if (answer.empty()) return;
    if (std::optional<draft::Rgb> c = parse_colour(answer)) return apply(SetColour{*c});
    message("PLEASE TYPE THREE NUMBERS FROM 0 TO 255, OR A NAME THE KEYS (H) LIST");
  }
}

// 1 to 9: the draft's colour of that number, in order of use.
void Session::numbered_colour(int n) {
  Grid g = model_->cursor().grid;
  if (g != Grid::warp_colours && g != Grid::weft_colours) return apply(SetColour{});
  std::vector<draft::Rgb> used = draft::colours_in_order_of_use(model_->draft());
  if (n > static_cast<int>(used.size()))
    return message("THE DRAFT HAS " + std::to_string(used.size()) +
                   (used.size() == 1 ? " COLOUR" : " COLOURS"));
  apply(SetColour{used[n - 1]});
}

// F2: the draft's title, saved in the file's [TEXT].
void Session::ask_title() {
  std::string title = ask("TITLE OF THE DRAFT (RETURN: AS IT IS)");
  if (!title.empty()) apply(SetTitle{cp437_text_utf8(title)});  // typed in the screen's letters
}

// G: the cursor to the beginning of the next float longer than the limit,
// what it is on row 25.
void Session::next_long_float() {
  const Cursor& c = model_->cursor();
  int limit = model_->float_limit();
  std::optional<LongFloat> f = model_->float_counter().next_long_float(c.pick, c.thread, limit);
  if (!f) return message("NO FLOAT IS LONGER THAN " + std::to_string(limit));
  Cursor to = c;
  to.thread = f->thread;
  to.pick = f->pick;
  model_->apply(Place{to});
  message(std::string(f->back ? "BACK " : "FACE ") + (f->warp ? "WARP" : "WEFT") + " FLOAT OF " +
          std::to_string(f->length) + " FROM THREAD " + std::to_string(f->thread + 1) + ", PICK " +
          std::to_string(f->pick + 1));
}

// K and J: the draft replaced as one step of the history (U gives it back).
void Session::blocks(bool substitute) {
  BlockResult r;
  if (substitute) {
    BlockQuestions q{[this](const std::vector<std::string>& lines) {
                       redraw_all();
                       for (const std::string& line : lines) con_.print_items({line});
                     },
                     [this](const std::string& question, int lowest, int highest, bool even) {
                       return ask_number(question, lowest, highest, even);
                     },
                     [this](const std::string& question) { return *ask_yes(question, false); }};
    std::string name =
        model_->draft().title.empty() ? cp437_text_utf8(file_) : model_->draft().title;
    r = ask_blocks(q, model_->draft(), name);
    redraw_all();
  } else {
    r = profile_back(model_->draft());
  }
  if (r.draft) apply(ReplaceDraft{std::move(*r.draft)});
  message(r.message);
}

// How far a page key moves: as many threads, treadles or picks as the layout shows in the cursor's
// grid.
int Session::page() const {
  const Layout& l = view_.layout();
  switch (model_->cursor().grid) {
    case Grid::threading:
    case Grid::warp_colours:
      return l.thread_columns;
    case Grid::tieup:
      return l.treadle_columns;
    case Grid::treadling:
    case Grid::weft_colours:
      return l.picks_shown();
  }
  return 1;
}

void Session::press(const Key& key) {
  if (key.button == Key::Mouse::wheel_up || key.button == Key::Mouse::wheel_down) {
    // The wheel moves the view by four picks and leaves the cursor where it is.
    view_.scroll_picks(key.button == Key::Mouse::wheel_up ? -4 : 4, model_->draft());
    follow_ = false;
    return;
  }
  std::optional<Cursor> at = view_.place_at(key.row, key.column, model_->draft(), model_->cursor());
  if (!at) return;
  // A press moves the cursor to the cell first, since Toggle acts where the cursor stands. Buttons
  // other than the left one stop at that.
  model_->apply(Place{*at});
  if (key.button == Key::Mouse::left) apply(Toggle{});
}

void Session::command(Command c, const Key& key) {
  auto move = [&](Motion m) { apply(Move{m, page()}); };
  switch (c) {
    case Command::left:
      return move(Motion::left);
    case Command::right:
      return move(Motion::right);
    case Command::up:
      return move(Motion::up);
    case Command::down:
      return move(Motion::down);
    case Command::next_grid:
      return move(Motion::next_grid);
    case Command::grid_before:
      return move(Motion::previous_grid);
    case Command::page_back:
    case Command::page_on: {
      // The grids page with the cursor, rather than only following it.
      Cursor before = model_->cursor();
      move(c == Command::page_on ? Motion::page_down : Motion::page_up);
      return view_.page(before, model_->cursor(), model_->draft());
    }
    case Command::first:
      return move(Motion::home);
    case Command::last:
      return move(Motion::end);
    case Command::toggle:
      return apply(Toggle{});
    case Command::undo:
      if (!model_->can_undo()) return message("NOTHING TO UNDO");
      return apply(Undo{});
    case Command::redo:
      if (!model_->can_redo()) return message("NOTHING TO REDO");
      return apply(Redo{});
    case Command::insert:
      return apply(Insert{});
    case Command::remove:
      return apply(Delete{});
    case Command::mark:
      return apply(SetMark{});
    case Command::repeat: {
      if (!model_->range()) return apply(Repeat{});  // the model says what is missing
      std::optional<int> times = ask_number("HOW MANY TIMES IN ALL (2 TO 10000)", 2, most_copies);
      if (times) apply(Repeat{*times});
      return;
    }
    case Command::mirror:
      return apply(Mirror{});
    case Command::reverse:
      return apply(Reverse{});
    case Command::treadle_as_drawn:
      return apply(TreadleAsDrawnIn{});
    case Command::turn:
      return apply(Turn{});
    case Command::counts: {
      const draft::Draft& d = model_->draft();
      std::optional<int> h =
          ask_number("NUMBER OF HARNESSES (1 TO 64, RETURN: " + std::to_string(d.harnesses) + ")",
                     1, draft::max_harnesses);
      if (h && *h != model_->draft().harnesses && keep_or_drop(harness_losses(*h)))
        apply(SetHarnesses{*h});
      if (model_->draft().liftplan()) return;
      std::optional<int> t = ask_number(
          "NUMBER OF TREADLES (1 TO 64, RETURN: " + std::to_string(model_->draft().treadles) + ")",
          1, draft::max_treadles);
      if (t && *t != model_->draft().treadles && keep_or_drop(treadle_losses(*t)))
        apply(SetTreadles{*t});
      return;
    }
    case Command::liftplan:
      return model_->draft().liftplan() ? apply(ToTreadles{}) : apply(ToLiftplan{});
    case Command::blocks:
    case Command::profile:
      return blocks(c == Command::blocks);
    case Command::view:
      kind_ = kind_ == ViewKind::colour      ? ViewKind::structure
              : kind_ == ViewKind::structure ? ViewKind::cloth
                                             : ViewKind::colour;
      return;
    case Command::float_limit: {
      std::optional<int> limit = ask_number("LONGEST FLOAT ALLOWED (1 TO 10000, RETURN: " +
                                                std::to_string(model_->float_limit()) + ")",
                                            1, most_float_limit);
      if (limit) model_->set_float_limit(*limit);
      return;
    }
    case Command::next_float:
      return next_long_float();
    case Command::colour:
      return ask_colour();
    case Command::colour_number:
      return numbered_colour(key.ch - '0');
    case Command::title:
      return ask_title();
    case Command::save:
      save();
      return;
    case Command::print:
      return print();
    case Command::open:
      return open_file();
    case Command::new_draft:
      return begin_new();
    case Command::at_loom:
      weaving::weave_at_loom(con_, model_->draft(), weaving::options_from_environment());
      con_.offer_keys(offered_keys());  // the page's buttons the editor's again
      return redraw_all();
    case Command::keys:
      return show_keys();
    case Command::done:
      return;
  }
}

bool Session::act(const Key& key) {
  if (key.kind == Key::mouse) {
    press(key);
    return true;
  }
  const Binding* b = binding_of(key);
  if (!b) {
    // Return, Escape and Backspace do nothing; other keys say where the keys are.
    if (key.kind != Key::enter && key.kind != Key::escape && key.kind != Key::backspace)
      message("H OR F1 SHOWS THE KEYS");
    return true;
  }
  if (b->command == Command::done) return !save_changes_first();
  command(b->command, key);
  return true;
}

// The keys a page shows as buttons above the screen.
std::vector<OfferedKey> offered_keys() {
  return {{"OPEN", letter('O')}, {"SAVE", letter('S')}, {"PRINT", letter('P')},
          {"UNDO", letter('U')}, {"REDO", letter('R')}, {"VIEW", letter('V')},
          {"KEYS", letter('H')}, {"DONE", letter('Q')}};
}

Edited Session::run() {
  // The window's whole size, each yarn in its own colour.
  con_.use_cell_screen();
  con_.offer_keys(offered_keys());
  redraw_all();
  if (!options_.warnings.empty()) message(joined(options_.warnings));
  for (;;) {
    view_.note(model_->take_damage());
    // A change whose line is on row 25 shows on row 24 (NOT SAVED) at once.
    if (!message_shown_ || !message_long_ || row_text(con_, question_row()).empty()) legend();
    view_.draw(con_, scene(), follow_);
    follow_ = true;
    Key key = con_.read_key();
    // The window took a new size: the cell screen is cleared at it, and
    // the next turn draws everything again.
    if (key.kind == Key::resize) continue;
    if (message_shown_) {
      write_row(con_, message_row(), "");
      message_shown_ = false;
    }
    if (!act(key)) break;
  }
  Edited out{model_->draft(), file_, !model_->modified()};
  con_.offer_keys({});
  con_.use_text_screen();
  con_.port_write(mode_control_port, suite::standard_display_mode);
  con_.set_color(7, 0);
  con_.clear_screen();
  return out;
}

}  // namespace

const std::vector<Binding>& key_table() {
  static const std::vector<Binding> table = {
      {Command::left, {kind(Key::left)}, "ARROWS", "MOVE IN THE GRID"},
      {Command::right, {kind(Key::right)}, "", ""},
      {Command::up, {kind(Key::up)}, "", ""},
      {Command::down, {kind(Key::down)}, "", ""},
      {Command::next_grid, {kind(Key::tab)}, "TAB", "THE NEXT GRID"},
      {Command::grid_before, {kind(Key::back_tab)}, "SHIFT-TAB", "THE GRID BEFORE"},
      {Command::page_back, {kind(Key::page_up)}, "PGUP PGDN", "A SCREENFUL BACK OR ON"},
      {Command::page_on, {kind(Key::page_down)}, "", ""},
      {Command::first, {kind(Key::home)}, "HOME END", "TO THE FIRST OR THE LAST"},
      {Command::last, {kind(Key::end)}, "", ""},
      {Command::toggle, {letter(' ')}, "SPACE", "TOGGLE, OR THE NEXT COLOUR"},
      {Command::colour, {letter('E')}, "E", "A COLOUR BY RGB OR NAME"},
      {Command::colour_number,
       {letter('1'), letter('2'), letter('3'), letter('4'), letter('5'), letter('6'), letter('7'),
        letter('8'), letter('9')},
       "1 TO 9",
       "THE DRAFT'S COLOUR BY NUMBER"},
      {Command::undo, {letter('U')}, "U", "UNDO"},
      {Command::redo, {letter('R')}, "R", "REDO"},
      {Command::insert, {letter('I'), kind(Key::insert)}, "I INS", "INSERT A THREAD OR PICK"},
      {Command::remove, {letter('X'), kind(Key::del)}, "X DEL", "DELETE THE THREAD OR PICK"},
      {Command::mark, {letter('M')}, "M", "MARK ONE END OF A RANGE"},
      {Command::repeat, {letter('D')}, "D", "REPEAT THE RANGE"},
      {Command::mirror, {letter('Y')}, "Y", "MIRROR THE RANGE AFTER IT"},
      {Command::reverse, {letter('B')}, "B", "REVERSE THE RANGE"},
      {Command::treadle_as_drawn, {letter('T')}, "T", "TREADLE AS DRAWN IN"},
      {Command::turn, {letter('W')}, "W", "TURN THE DRAFT"},
      {Command::counts, {letter('C')}, "C", "HARNESS AND TREADLE COUNTS"},
      {Command::liftplan, {letter('L')}, "L", "LIFTPLAN, OR TREADLES"},
      {Command::blocks, {letter('K')}, "K", "BLOCKS: A PROFILE IN UNITS"},
      {Command::profile, {letter('J')}, "J", "UNITS BACK TO THE PROFILE"},
      {Command::view, {letter('V')}, "V", "COLOUR, STRUCTURE, CLOTH VIEW"},
      {Command::float_limit, {letter('F')}, "F", "THE LONGEST FLOAT ALLOWED"},
      {Command::title, {Key{.kind = Key::function, .number = 2}}, "F2", "THE DRAFT'S TITLE"},
      {Command::next_float, {letter('G')}, "G", "GO TO THE NEXT LONG FLOAT"},
      {Command::save, {letter('S')}, "S", "SAVE AS WIF"},
      {Command::print, {letter('P')}, "P", "PRINT THE DRAFT"},
      {Command::open, {letter('O')}, "O", "OPEN ANOTHER FILE"},
      {Command::new_draft, {letter('N')}, "N", "A NEW DRAFT"},
      {Command::at_loom, {letter('A')}, "A", "WEAVE IT AT THE LOOM"},
      {Command::keys, {letter('H'), Key{.kind = Key::function, .number = 1}}, "H F1", "THESE KEYS"},
      {Command::done, {letter('Q')}, "Q", "DONE"},
  };
  return table;
}

const Binding* binding_of(const Key& key) {
  Key k = key;
  if (k.kind == Key::character)
    k.ch = static_cast<std::uint8_t>(os::upper(static_cast<char>(k.ch)));
  // The first entry that holds the key wins, so a key entered twice would never reach its second
  // command.
  for (const Binding& b : key_table())
    for (const Key& bound : b.keys)
      if (bound == k) return &b;
  return nullptr;
}

Edited edit(Console& con, draft::Draft draft, const EditOptions& options) {
  return Session(con, std::move(draft), options).run();
}

}  // namespace volan::editor

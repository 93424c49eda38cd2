#include "drawdown/dalwick.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/screen/format.h"
#include "draft/formats.h"
#include "draft/wif.h"
#include "drawdown/typed.h"
#include "editor/editor.h"
#include "editor/files.h"
#include "editor/model.h"
#include "os/capitals.h"
#include "suite/closing.h"
#include "suite/suite.h"

namespace volan::drawdown {

namespace {

constexpr int most_typed = draft::max_harnesses;  // harnesses or treadles of a typed draft
static_assert(draft::max_treadles == most_typed);

struct Opened {
  draft::Draft draft;
  std::string name;                   // the file as typed; empty for a typed draft
  std::vector<std::string> warnings;  // what the reader noticed in the file
  bool wif = true;                    // the file is a WIF file
  bool saved = true;                  // as a file holds it (a typed draft is in none)
  bool to_menu = false;               // no draft: the weaver chose the menu
  editor::FileNote note = {};         // what the file held as it was read
};

// A whole number from 1 to `highest`; none for an empty answer, and asked
// again for anything else.
std::optional<int> ask_size(Console& con, const std::string& question, int highest) {
  for (;;) {
    std::string answer;
    con.input_values(question, true, {&answer});
    if (answer.empty()) return std::nullopt;
    ParsedNumber p = parse_number(answer);
    if (int n = p.error == NumberError::none ? whole_in_range(p.value, highest) : 0) return n;
    con.print_items({"PLEASE TYPE A WHOLE NUMBER FROM 1 TO " + std::to_string(highest)});
  }
}

// "*": an empty draft of the size asked, as the editor's N begins one; an
// empty answer goes back to the first question.
std::optional<draft::Draft> begin_empty(Console& con) {
  con.print_items({""});
  std::optional<int> threads = ask_size(con, "NUMBER OF THREADS (1 TO 10000)", draft::max_threads);
  if (!threads) return std::nullopt;
  std::optional<int> picks = ask_size(con, "NUMBER OF PICKS (1 TO 10000)", draft::max_picks);
  if (!picks) return std::nullopt;
  std::optional<int> harnesses = ask_size(con, "NUMBER OF HARNESSES (1 TO 64)", most_typed);
  if (!harnesses) return std::nullopt;
  std::optional<int> treadles = ask_size(con, "NUMBER OF TREADLES (1 TO 64)", most_typed);
  if (!treadles) return std::nullopt;
  draft::Draft d = editor::new_draft(*threads, *picks, *harnesses, *treadles);
  d.program = "DALWICK";
  return d;
}

void text_colours(Console& con) { con.set_color(7, 0); }

draft::Mask bit(int n) { return draft::Mask{1} << (n - 1); }

// Numbers over as many lines as needed, up to an empty line; a line with a
// wrong number is typed again, and what was typed before it stays. An empty
// line before any number is refused, saying how to give the draft up: a
// second empty line at once gives none.
std::optional<std::vector<int>> ask_list(Console& con, int highest, const std::string& what,
                                         int most, const std::string& one,
                                         const std::string& many) {
  std::vector<int> all;
  for (bool refused_empty = false;;) {
    std::string line;
    con.input_values("", true, {&line});
    NumberList list = parse_number_list(line, highest, what);
    bool empty = list.message.empty() && list.values.empty() && all.empty();
    if (empty && refused_empty) return std::nullopt;
    refused_empty = empty;
    if (!list.message.empty()) {
      con.print_items({list.message});
    } else if (list.values.empty()) {
      if (!all.empty()) return all;
      con.print_items({"PLEASE TYPE AT LEAST ONE " + one + "; AN EMPTY LINE AGAIN TYPES NO DRAFT"});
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

// A draft typed, or none where the weaver gave it up: Return at a count,
// or two empty lines where the threading or the treadling begins.
std::optional<draft::Draft> type_draft(Console& con) {
  draft::Draft d;
  d.program = "DALWICK";
  con.print_items({""});
  std::optional<int> harnesses = ask_size(con, "NUMBER OF HARNESSES (1 TO 64)", most_typed);
  if (!harnesses) return std::nullopt;
  std::optional<int> treadles = ask_size(con, "NUMBER OF TREADLES (1 TO 64)", most_typed);
  if (!treadles) return std::nullopt;
  d.harnesses = *harnesses;
  d.treadles = *treadles;
  con.print_items({""});
  con.print_items({"THREADING: THE HARNESS OF EACH THREAD, THREAD 1 FIRST, SEPARATED BY"});
  con.print_items({"COMMAS, ON AS MANY LINES AS NEEDED. AN EMPTY LINE ENDS IT."});
  std::optional<std::vector<int>> threads =
      ask_list(con, d.harnesses, "HARNESS", draft::max_threads, "THREAD", "THREADS");
  if (!threads) return std::nullopt;
  for (int h : *threads) d.threading.push_back(bit(h));
  con.print_items({""});
  con.print_items({"TIE-UP: THE HARNESSES EACH TREADLE RAISES, SEPARATED BY COMMAS."});
  con.print_items({"AN EMPTY LINE TIES NOTHING."});
  for (int t = 1; t <= d.treadles; ++t) d.tieup.push_back(ask_tie(con, t, d.harnesses));
  con.print_items({""});
  con.print_items({"TREADLING: THE TREADLE OF EACH PICK, PICK 1 FIRST, SEPARATED BY"});
  con.print_items({"COMMAS, ON AS MANY LINES AS NEEDED. AN EMPTY LINE ENDS IT."});
  std::optional<std::vector<int>> picks =
      ask_list(con, d.treadles, "TREADLE", draft::max_picks, "PICK", "PICKS");
  if (!picks) return std::nullopt;
  for (int t : *picks) d.picks.push_back(bit(t));
  return d;
}

Opened open_draft(Console& con) {
  con.port_write(mode_control_port, suite::standard_display_mode);
  text_colours(con);
  con.clear_screen();
  con.print_items({"DALWICK'S *TIDYDRAW* DRAWDOWN PROGRAM"});
  con.print_items({""});
  con.print_items({"THE CLOTH A DRAFT WEAVES, FROM A WIF FILE OF ANOTHER WEAVING PROGRAM"});
  con.print_items({"OR FROM A THREADING, TIE-UP AND TREADLING TYPED HERE; * BEGINS AN EMPTY ONE,"});
  con.print_items({"AND Q RETURNS TO THE MENU."});
  con.print_items({""});
  for (;;) {
    std::string name;
    con.input_values("WIF FILE TO OPEN, OR RETURN TO TYPE A DRAFT", true, {&name});
    if (name == "Q" || name == "q") return {{}, "", {}, true, true, true};
    if (name.empty()) {
      if (std::optional<draft::Draft> typed = type_draft(con))
        return {std::move(*typed), "", {}, true, false};
      con.print_items({"NO DRAFT TYPED"});
      continue;
    }
    if (name == "*") {
      if (std::optional<draft::Draft> empty = begin_empty(con)) return {std::move(*empty), "", {}};
      con.print_items({"NO NEW DRAFT"});
      continue;
    }
    editor::OpenedFile read = editor::open_draft_file(con, name);
    if (read.draft)
      return {
          std::move(*read.draft), name, std::move(read.warnings), read.wif, true, false, read.note};
    con.print_items({read.refusal});
  }
}

}  // namespace

// File names are typed as the file system has them, in small letters too:
// Caps Lock, which the two-shuttle designer leaves on for the programs after
// it, is off while the drawdown program asks its questions, and as it was
// again for the closing choice and the programs after.
void run_dalwick(Console& con) {
  for (;;) {
    std::uint8_t status = con.peek_byte(keyboard_status_segment, keyboard_status_offset);
    con.poke_byte(keyboard_status_segment, keyboard_status_offset, status & ~caps_lock_bit);
    Opened opened = open_draft(con);
    if (opened.to_menu) {
      con.poke_byte(keyboard_status_segment, keyboard_status_offset, status);
      con.switch_program(suite::menu_program);
    }
    editor::edit(con, std::move(opened.draft),
                 {"DALWICK", opened.name, opened.warnings, opened.wif, opened.saved, opened.note});
    con.poke_byte(keyboard_status_segment, keyboard_status_offset, status);
    text_colours(con);
    con.clear_screen();
    suite::closing_choice(con, suite::ClosingVariant{});
  }
}

}  // namespace volan::drawdown

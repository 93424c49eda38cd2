#include "weaving/at_loom.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "console/frontend.h"
#include "console/screen/format.h"
#include "os/capitals.h"
#include "os/posix.h"
#include "weaving/kept.h"
#include "weaving/loom_setup.h"
#include "weaving/screen.h"

namespace volan::weaving {

namespace {

enum class Action { next, back, direction, jump, tabby, separators, threading, loom, keys, done };

struct Binding {
  Action action;
  std::vector<Key> keys;
  const char* names;
  const char* does;
};

Key letter(char c) { return Key{Key::character, static_cast<std::uint8_t>(c)}; }
Key kind(Key::Kind k) { return Key{k}; }

const std::vector<Binding>& bindings() {
  static const std::vector<Binding> table = {
      {Action::next,
       {letter(' '), kind(Key::enter), kind(Key::page_down), kind(Key::down)},
       "SPACE RETURN PGDN DOWN",
       "THE NEXT PICK"},
      {Action::back,
       {kind(Key::backspace), kind(Key::page_up), kind(Key::up)},
       "BACKSPACE PGUP UP",
       "THE PICK BEFORE"},
      {Action::direction, {letter('U')}, "U", "WEAVE OR UNWEAVE"},
      {Action::jump, {letter('J')}, "J", "WEAVE ANOTHER PICK NEXT"},
      {Action::tabby, {letter('T')}, "T", "TABBY PICKS BETWEEN, ON OR OFF"},
      {Action::separators, {letter('R')}, "R", "A PICK WITH EVERY HARNESS DOWN AT REPEAT ENDS"},
      {Action::threading, {letter('G')}, "G", "THREADING, END BY END OR IN GROUPS"},
      {Action::loom, {letter('L')}, "L", "THE LOOM"},
      {Action::keys, {letter('H'), Key{.kind = Key::function, .number = 1}}, "H F1", "THESE KEYS"},
      {Action::done, {letter('Q')}, "Q", ""},
  };
  return table;
}

std::optional<Action> action_of(Key key) {
  if (key.kind == Key::character)
    key.ch = static_cast<std::uint8_t>(os::upper(static_cast<char>(key.ch)));
  for (const Binding& b : bindings())
    for (const Key& k : b.keys)
      if (k == key) return b.action;
  return std::nullopt;
}

std::unique_ptr<LoomPort> open_session(const loom::Config& config, const std::string& log_file,
                                       std::string& why) {
  std::optional<loom::LoomLog> log;
  if (!log_file.empty()) {
    auto opened = loom::LoomLog::open(log_file);
    if (auto* refusal = std::get_if<std::string>(&opened))
      why = *refusal;
    else
      log.emplace(std::move(std::get<loom::LoomLog>(opened)));
  }
  return std::make_unique<SessionPort>(std::make_unique<loom::Session>(config, std::move(log)));
}

// The lock that lets one page of the web server at a time drive the loom:
// held while this screen drives it, let go with the descriptor.
class LoomLock {
 public:
  // Whether it is held now (taken, or no lock is asked for).
  bool take(const std::string& path) {
    if (path.empty() || fd_.get() >= 0) return true;
    os::Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.get() < 0 || flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
    fd_ = std::move(fd);
    return true;
  }
  void release() { fd_ = os::Fd(); }

 private:
  os::Fd fd_;
};

class AtLoom {
 public:
  AtLoom(Console& con, const draft::Draft& draft, const AtLoomOptions& options)
      : con_(con), o_(options), draft_(draft), config_(options.loom), key_(draft_key(draft)) {
    shown_.title = draft.title.empty() ? "(NO TITLE)" : os::upper(draft.title);
    shown_.end1_right = config_.end1_right;
  }

  void run();

 private:
  void open_book();
  void open_loom();
  void attach(Place at);
  void poll_loom();
  void act(Action a);
  void keep();
  void moved();
  std::string ask(const std::string& question);
  void jump();
  void threading();
  void set_up_loom();
  void show_keys();
  void leave() {
    con_.offer_keys({});
    if (!was_on_cells_) con_.use_text_screen();
  }
  bool refused_by_harnesses();
  std::string loom_line() const;
  std::string fault() const;
  std::time_t now() const { return o_.clock ? o_.clock() : std::time(nullptr); }

  Console& con_;
  const AtLoomOptions& o_;
  const draft::Draft& draft_;
  loom::Config config_;
  std::string key_;
  std::unique_ptr<PlaceBook> book_;
  std::unique_ptr<LoomPort> port_;
  std::optional<Weaver> weaver_;
  LoomLock lock_;
  bool lock_refused_ = false;
  std::chrono::steady_clock::time_point next_lock_try_{};
  std::string loom_refusal_;  // the loom could not be opened at all
  ThreadingPlace threading_;
  Place start_;  // where the weaving starts: the place kept, or pick 1
  Shown shown_;
  bool dirty_ = true;
  bool leaving_ = false;       // the weaver left from a refusal
  bool was_on_cells_ = false;  // the caller's screen, given back at the end
  std::string last_fault_;
};

void AtLoom::open_book() {
  if (o_.place_book.empty()) return;
  auto opened = open_place_book(o_.place_book);
  if (auto* why = std::get_if<std::string>(&opened)) {
    shown_.message = *why;
    return;
  }
  book_ = std::move(std::get<std::unique_ptr<PlaceBook>>(opened));
}

// A loom other than none is opened here (after the lock, under volan-web);
// the weaving works meanwhile, by key.
void AtLoom::open_loom() {
  Place at = weaver_ ? weaver_->place() : start_;
  weaver_.reset();  // it holds the loom about to go
  port_.reset();
  lock_.release();
  lock_refused_ = false;
  loom_refusal_.clear();
  if (config_.kind == loom::Kind::none) return attach(at);
  if (!lock_.take(o_.lock_file)) {
    lock_refused_ = true;
    next_lock_try_ = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    return attach(at);
  }
  std::string why;
  port_ = o_.open_loom ? o_.open_loom(config_, o_.log_file, why)
                       : open_session(config_, o_.log_file, why);
  if (!why.empty()) shown_.message = why;
  if (!port_) {
    loom_refusal_ = why;
    lock_.release();
  }
  attach(at);
}

void AtLoom::attach(Place at) {
  weaver_.emplace(draft_, at, port_.get());
  weaver_->begin();
}

std::string AtLoom::loom_line() const {
  if (config_.kind == loom::Kind::none)
    return "NO LOOM: TREADLE, THEN PRESS SPACE FOR THE NEXT PICK";
  std::string where = !config_.host.empty()
                          ? config_.host + ":" + std::to_string(config_.port ? config_.port : 23)
                          : config_.device;
  std::string line = std::string(loom::title_of(config_.kind)) + " ON " + where;
  if (config_.negative) line += ", NEGATIVE DOBBY";
  // Bytes that were not the loom's protocol, never taken for a pick: first,
  // where a long device name would not hide them.
  if (weaver_ && weaver_->junk() > 0)
    line = std::to_string(weaver_->junk()) + " STRAY BYTES PASSED OVER; " + line;
  return line;
}

std::string AtLoom::fault() const {
  if (lock_refused_) return "THE LOOM IS IN USE BY ANOTHER PAGE";
  if (!loom_refusal_.empty()) return loom_refusal_;
  if (port_) {
    int told = port_->harnesses();
    if (told > 0 && draft_.harnesses > told)
      return "THE DRAFT HAS " + std::to_string(draft_.harnesses) + " HARNESSES, THE LOOM " +
             std::to_string(told);
    if (!port_->status().empty()) return port_->status();
  }
  if (weaver_ && !weaver_->loom_error().empty()) return weaver_->loom_error();
  return "";
}

void AtLoom::poll_loom() {
  if (lock_refused_ && std::chrono::steady_clock::now() >= next_lock_try_) open_loom();
  if (!port_) return;
  long junk = weaver_->junk();
  if (weaver_->take(port_->poll())) moved();
  if (weaver_->junk() != junk) dirty_ = true;
  std::string f = fault();
  if (f != last_fault_) {
    last_fault_ = f;
    dirty_ = true;
  }
}

void AtLoom::keep() {
  if (!book_ || !weaver_) return;
  KeptPlace k{weaver_->place(), threading_, static_cast<std::int64_t>(now())};
  if (auto why = book_->keep(key_, k)) shown_.message = *why;
}

void AtLoom::moved() {
  shown_.kept.clear();
  if (weaver_->colour_changed()) con_.ring_bell();
  keep();
  dirty_ = true;
}

std::string AtLoom::ask(const std::string& question) {
  const int row = con_.screen_rows();
  con_.set_rgb({255, 255, 255}, {0, 0, 0});
  con_.locate(row, 1, 1);
  con_.print_items({std::string(static_cast<std::size_t>(con_.screen_columns() - 1), ' '), semi});
  con_.locate(row, 1, 1);
  std::string answer;
  con_.input_values(question, true, {&answer});
  dirty_ = true;
  return answer;
}

void AtLoom::jump() {
  const int picks = weaver_->sequence().picks();
  std::string a = ask("PICK TO WEAVE NEXT");
  // The loom may have asked while the question waited: that ask is taken
  // first, so that the jump's lift replaces the one it was sent.
  poll_loom();
  if (a.empty()) return;
  ParsedNumber n = parse_number(a);
  if (n.error != NumberError::none || n.value < 1 || n.value > static_cast<float>(picks) ||
      std::floor(n.value) != n.value) {
    shown_.message = "PLEASE TYPE A PICK FROM 1 TO " + std::to_string(picks);
    return;
  }
  weaver_->jump(static_cast<int>(n.value));
  moved();
}

void AtLoom::threading() {
  ThreadingPlace was = threading_;
  std::string a = ask("ENDS AT A TIME (RETURN: " + std::to_string(was.group) + ")");
  ThreadingPlace t = was;
  if (!a.empty()) {
    ParsedNumber n = parse_number(a);
    if (n.error != NumberError::none || n.value < 1 || n.value > 64 ||
        std::floor(n.value) != n.value) {
      shown_.message = "PLEASE TYPE A WHOLE NUMBER FROM 1 TO 64";
      return;
    }
    t.group = static_cast<int>(n.value);
  }
  a = ask(std::string("FROM THE RIGHT OR THE LEFT (R/L, RETURN: ") +
          (was.right_to_left ? "R" : "L") + ")");
  const std::string side = os::upper(a);
  if (!side.empty() && side != "R" && side != "L") {
    shown_.message = "PLEASE TYPE R OR L";
    return;
  }
  if (!side.empty()) t.right_to_left = side == "R";
  if (t.group != was.group || t.right_to_left != was.right_to_left) t.done = 0;
  threading_ = t;
  keep();
  const bool dobby = config_.kind != loom::Kind::none;
  for (bool redraw = true;;) {
    if (redraw) {
      auto ends = group_ends(draft_.threads(), threading_, config_.end1_right);
      if (dobby) weaver_->lift_for_threading(harnesses_of(draft_, ends));
      Shown s = shown_;
      s.dobby = dobby;
      s.fault = last_fault_ = fault();
      s.message.clear();
      s.loom = dobby ? loom_line() : "";  // by hand: no pick to press Space for here
      draw_threading(con_, draft_, threading_, s);
      redraw = false;
    }
    std::optional<Key> key = port_ ? con_.read_key_for(o_.poll_interval) : con_.read_key();
    if (port_) {
      weaver_->take(port_->poll());  // the loom's picks wait: the heddles stay lifted
      if (fault() != last_fault_) redraw = true;
    }
    if (!key) continue;
    redraw = true;
    std::optional<Action> act = action_of(*key);
    if (act == Action::next) threading_ = next_group(draft_.threads(), threading_);
    if (act == Action::back) threading_ = group_before(threading_);
    if (act == Action::next || act == Action::back) keep();
    if (act == Action::threading || act == Action::done) break;
  }
  weaver_->lift_for_threading(std::nullopt);
  dirty_ = true;
}

void AtLoom::set_up_loom() {
  if (o_.config_file.empty()) {
    shown_.message = "THE LOOM IS SET UP WHERE VOLAN-WEB RUNS";
    return;
  }
  loom::Config c = ask_loom_config(con_, config_);
  std::string why = save_loom_config(o_.config_file, c);
  con_.use_cell_screen();
  shown_.message =
      why.empty() ? "THE LOOM IS SAVED IN " + o_.config_file : "THE LOOM IS NOT SAVED: " + why;
  if (!(c == config_)) {
    config_ = c;
    shown_.end1_right = c.end1_right;
    // A loom too small for the draft is refused as at the start, before any
    // lift reaches it.
    if (!harness_refusal(draft_.harnesses, config_).empty()) {
      weaver_.emplace(draft_, weaver_->place(), nullptr);
      port_.reset();
      lock_.release();
      if (refused_by_harnesses()) {
        leaving_ = true;
        return;
      }
    }
    open_loom();
  }
  dirty_ = true;
}

void AtLoom::show_keys() {
  std::vector<KeyLine> lines;
  for (const Binding& b : bindings())
    lines.push_back({b.names, b.action == Action::done ? o_.done.c_str() : b.does});
  draw_keys(con_, "AT THE LOOM: THE KEYS", lines);
  for (;;) {
    // The loom weaves on meanwhile: its asks are taken as on the weaving
    // screen, which comes back at the pick it has got to.
    std::optional<Key> k =
        port_ || lock_refused_ ? con_.read_key_for(o_.poll_interval) : con_.read_key();
    poll_loom();
    if (!k) continue;
    if (k->kind != Key::resize) break;
    draw_keys(con_, "AT THE LOOM: THE KEYS", lines);
  }
  dirty_ = true;
}

// A draft with more harnesses than the loom is not woven on it: the line
// says so, with the counts, and L can set another loom.
bool AtLoom::refused_by_harnesses() {
  for (;;) {
    std::string why = harness_refusal(draft_.harnesses, config_);
    if (why.empty()) return false;
    if (o_.config_file.empty())  // the loom is set where volan-web runs
      draw_refusal(con_, "AT THE LOOM: " + shown_.title, why, {{"ANY KEY", o_.done.c_str()}});
    else
      draw_refusal(con_, "AT THE LOOM: " + shown_.title, why,
                   {{"L", "ANOTHER LOOM"}, {"ANY OTHER KEY", o_.done.c_str()}});
    Key k = con_.read_key();
    if (k.kind == Key::resize) continue;
    if (action_of(k) != Action::loom || o_.config_file.empty()) return true;
    loom::Config c = ask_loom_config(con_, config_);
    std::string saved = save_loom_config(o_.config_file, c);
    con_.use_cell_screen();
    config_ = c;
    shown_.end1_right = c.end1_right;
    shown_.message = saved.empty() ? "" : "THE LOOM IS NOT SAVED: " + saved;
  }
}

// A threading place read back, brought within the draft's ends and the
// group sizes asked for.
ThreadingPlace within_ends(ThreadingPlace t, int ends) {
  t.group = std::clamp(t.group, 1, 64);
  if (t.done < 0) t.done = 0;
  if (t.done >= ends) t.done = std::max(0, (ends - 1) / t.group * t.group);
  return t;
}

// The keys a page shows as buttons, for a tablet at the loom.
std::vector<OfferedKey> offered_keys() {
  return {{"NEXT", letter(' ')},      {"BACK", kind(Key::backspace)}, {"UNWEAVE", letter('U')},
          {"JUMP", letter('J')},      {"TABBY", letter('T')},         {"REPEAT ENDS", letter('R')},
          {"THREADING", letter('G')}, {"KEYS", letter('H')},          {"DONE", letter('Q')}};
}

void AtLoom::run() {
  was_on_cells_ = con_.cell_screen_current();
  con_.use_cell_screen();
  con_.offer_keys(offered_keys());
  if (std::string why = weaving_refusal(draft_); !why.empty()) {
    draw_refusal(con_, "AT THE LOOM: " + shown_.title, why, {{"ANY KEY", o_.done.c_str()}});
    while (con_.read_key().kind == Key::resize)
      draw_refusal(con_, "AT THE LOOM: " + shown_.title, why, {{"ANY KEY", o_.done.c_str()}});
    leave();
    return;
  }
  if (refused_by_harnesses()) {
    leave();
    return;
  }
  open_book();
  if (book_) {
    if (auto k = book_->find(key_)) {
      Sequence seq(draft_);
      if (seq.holds(k->place.step, k->place.extras)) {
        start_ = k->place;
        threading_ = within_ends(k->threading, draft_.threads());
        std::time_t t = static_cast<std::time_t>(k->saved), today = now();
        std::tm day{}, this_day{};
        localtime_r(&t, &day);
        localtime_r(&today, &this_day);
        shown_.kept = "KEPT FROM " + day_named(day, this_day.tm_year + 1900);
      }
    }
  }
  if (!o_.loom_refusal.empty()) shown_.message = o_.loom_refusal;
  open_loom();
  for (;;) {
    if (dirty_) {
      shown_.dobby = config_.kind != loom::Kind::none;
      shown_.loom = loom_line();
      shown_.fault = fault();
      last_fault_ = shown_.fault;
      draw_weaving(con_, *weaver_, shown_);
      dirty_ = false;
    }
    std::optional<Key> key =
        port_ || lock_refused_ ? con_.read_key_for(o_.poll_interval) : con_.read_key();
    poll_loom();
    if (!key) continue;
    if (key->kind == Key::resize) {
      dirty_ = true;
      continue;
    }
    if (key->kind == Key::mouse) continue;
    shown_.message.clear();
    dirty_ = true;
    std::optional<Action> a = action_of(*key);
    if (!a) {
      shown_.message = "H OR F1 SHOWS THE KEYS";
      continue;
    }
    if (*a == Action::done) break;
    act(*a);
    if (leaving_) break;
  }
  keep();
  port_.reset();
  lock_.release();
  leave();
}

void AtLoom::act(Action a) {
  Weaver& w = *weaver_;
  const bool first = !w.sequence().before(w.place().step, w.place().extras);
  switch (a) {
    case Action::next:
      if (first && !w.place().weaving) shown_.message = "NOTHING IS WOVEN BEFORE PICK 1";
      w.next();
      return moved();
    case Action::back:
      if (first) shown_.message = "NOTHING IS WOVEN BEFORE PICK 1";
      w.back();
      return moved();
    case Action::direction:
      w.set_weaving(!w.place().weaving);
      return keep();
    case Action::jump:
      return jump();
    case Action::tabby: {
      Extras x = w.place().extras;
      x.tabby = !x.tabby;
      w.set_extras(x);
      return moved();
    }
    case Action::separators: {
      Extras x = w.place().extras;
      x.separators = !x.separators;
      w.set_extras(x);
      return moved();
    }
    case Action::threading:
      return threading();
    case Action::keys:
      return show_keys();
    case Action::loom:
      return set_up_loom();
    case Action::done:
      return;
  }
}

}  // namespace

AtLoomOptions options_from_environment() {
  AtLoomOptions o;
  const char* home = std::getenv("HOME");
  o.place_book = place_book_path(std::getenv("XDG_STATE_HOME"), home);
  std::string config_file;
  if (std::getenv("VOLAN_WEB")) {
    // In a page the loom is only ever the server's, never one named there.
    const char* server = std::getenv("VOLAN_LOOM_CONFIG");
    config_file = server ? server : "";
    const char* lock = std::getenv("VOLAN_LOOM_LOCK");
    o.lock_file = lock ? lock : "";
  } else {
    config_file = loom_config_path(std::getenv("XDG_CONFIG_HOME"), home);
    o.config_file = config_file;
  }
  LoomChoice choice = read_loom_config(config_file);
  o.loom = choice.config;
  o.loom_refusal = choice.refusal;
  return o;
}

void weave_at_loom(Console& con, const draft::Draft& draft, const AtLoomOptions& options) {
  AtLoom(con, draft, options).run();
}

}  // namespace volan::weaving

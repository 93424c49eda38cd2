#include "weaving/kept.h"

#include "os/capitals.h"
#include "weaving/folders.h"

#ifdef VOLAN_SQLITE
#include "weaving/sqlite_library.h"
#endif

namespace volan::weaving {

namespace {

// FNV-1a over the draft's weaving written out in one fixed order, twice
// with different starting values: 128 bits, so that two of a weaver's
// hundred drafts never share a key by chance.
struct Hash {
  std::uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
  void byte(std::uint8_t c) {
    a = (a ^ c) * 0x100000001b3ull;
    b = (b ^ c) * 0x100000001b3ull;
  }
  void number(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void masks(const std::vector<draft::Mask>& ms) {
    number(ms.size());
    for (draft::Mask m : ms) number(m);
  }
};

}  // namespace

std::string draft_key(const draft::Draft& d) {
  Hash h;
  for (char c : std::string_view("volan weaving 1")) h.byte(static_cast<std::uint8_t>(c));
  h.number(static_cast<std::uint64_t>(d.harnesses));
  h.number(static_cast<std::uint64_t>(d.treadles));
  h.number(d.rising_shed);
  h.masks(d.threading);
  h.masks(d.liftplan() ? std::vector<draft::Mask>{} : d.tieup);
  h.masks(d.picks);
  h.number(d.weft_colours.size());
  for (const draft::Rgb& c : d.weft_colours) {
    h.byte(c.r);
    h.byte(c.g);
    h.byte(c.b);
  }
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::uint64_t v : {h.a, h.b})
    for (int i = 15; i >= 0; --i) out += digits[v >> (4 * i) & 15];
  return out;
}

std::string place_book_path(const char* xdg_state_home, const char* home) {
  return xdg_file(xdg_state_home, home, ".local/state", "volan/places.db");
}

std::string day_named(const std::tm& day, int this_year) {
  static const char* months[] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                 "MAY",       "JUNE",     "JULY",     "AUGUST",
                                 "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
  std::string out = std::to_string(day.tm_mday) + " " + months[(day.tm_mon % 12 + 12) % 12];
  if (day.tm_year + 1900 != this_year) out += " " + std::to_string(day.tm_year + 1900);
  return out;
}

#ifdef VOLAN_SQLITE

namespace {

class SqliteBook : public PlaceBook {
 public:
  SqliteBook(const SqliteLibrary& sq, sqlite3* db) : sq_(sq), db_(db) {}
  ~SqliteBook() override { sq_.close(db_); }

  std::optional<KeptPlace> find(const std::string& key) override {
    sqlite3_stmt* q = nullptr;
    const char* sql =
        "SELECT kind, repeat, pick, weaving, unwoven, tabby, separators, thread_group, "
        "thread_right_to_left, thread_done, saved FROM places WHERE draft = ?1";
    if (sq_.prepare_v2(db_, sql, -1, &q, nullptr) != SQLITE_OK) return std::nullopt;
    sq_.bind_text(q, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    std::optional<KeptPlace> out;
    if (sq_.step(q) == SQLITE_ROW) {
      auto n = [&](int c) { return sq_.column_int64(q, c); };
      KeptPlace k;
      int kind = static_cast<int>(n(0));
      if (kind >= Step::pattern && kind <= Step::separator) {
        k.place.step = {static_cast<Step::Kind>(kind), static_cast<int>(clamped(n(1))),
                        static_cast<int>(clamped(n(2)))};
        k.place.weaving = n(3) != 0;
        k.place.unwoven = n(4) != 0;
        k.place.extras = {n(5) != 0, n(6) != 0};
        k.threading = {static_cast<int>(clamped(n(7))), n(8) != 0, static_cast<int>(clamped(n(9)))};
        k.saved = n(10);
        out = k;
      }
    }
    sq_.finalize(q);
    return out;
  }

  std::optional<std::string> keep(const std::string& key, const KeptPlace& k) override {
    // One transaction, taken for writing at its start, so that two sessions
    // keeping places at once take turns (the busy timeout) and neither sees
    // the other's half-written change.
    if (auto e = exec("BEGIN IMMEDIATE")) return e;
    sqlite3_stmt* q = nullptr;
    const char* sql =
        "INSERT INTO places (draft, kind, repeat, pick, weaving, unwoven, tabby, separators, "
        "thread_group, thread_right_to_left, thread_done, saved, used) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
        "(SELECT coalesce(max(used), 0) + 1 FROM places)) "
        "ON CONFLICT (draft) DO UPDATE SET kind = excluded.kind, repeat = excluded.repeat, "
        "pick = excluded.pick, weaving = excluded.weaving, unwoven = excluded.unwoven, "
        "tabby = excluded.tabby, separators = excluded.separators, "
        "thread_group = excluded.thread_group, "
        "thread_right_to_left = excluded.thread_right_to_left, "
        "thread_done = excluded.thread_done, saved = excluded.saved, used = excluded.used";
    int rc = sq_.prepare_v2(db_, sql, -1, &q, nullptr);
    if (rc == SQLITE_OK) {
      const Place& p = k.place;
      std::int64_t values[] = {p.step.kind,
                               p.step.repeat,
                               p.step.pick,
                               p.weaving,
                               p.unwoven,
                               p.extras.tabby,
                               p.extras.separators,
                               k.threading.group,
                               k.threading.right_to_left,
                               k.threading.done,
                               k.saved};
      sq_.bind_text(q, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      for (int i = 0; i < 11; ++i) sq_.bind_int64(q, i + 2, values[i]);
      rc = sq_.step(q) == SQLITE_DONE ? SQLITE_OK : sq_.errcode(db_);
    }
    std::string why = rc == SQLITE_OK ? "" : sq_.errmsg(db_);
    sq_.finalize(q);
    if (rc == SQLITE_OK) {
      auto e = exec(
          "DELETE FROM places WHERE draft NOT IN "
          "(SELECT draft FROM places ORDER BY used DESC LIMIT " +
          std::to_string(drafts_kept) + ")");
      if (e) why = *e;
    }
    if (!why.empty()) {
      exec("ROLLBACK");
      return "THE PLACE IS NOT KEPT: " + os::upper(why);
    }
    return exec("COMMIT");
  }

  std::optional<std::string> exec(const std::string& sql) {
    char* error = nullptr;
    if (sq_.exec(db_, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return std::nullopt;
    std::string why = "THE PLACE IS NOT KEPT: " + os::upper(error ? error : "UNKNOWN ERROR");
    sq_.free(error);
    if (sql != "ROLLBACK" && sql.rfind("BEGIN", 0) != 0) exec("ROLLBACK");
    return why;
  }

 private:
  static std::int64_t clamped(std::int64_t v) {
    return v < -1000000000 ? -1000000000 : v > 1000000000 ? 1000000000 : v;
  }
  const SqliteLibrary& sq_;
  sqlite3* db_;
};

}  // namespace

std::variant<std::unique_ptr<PlaceBook>, std::string> open_place_book(const std::string& path) {
  if (path.empty()) return std::string("THE PLACE IS NOT KEPT: NO HOME FOLDER IS SET");
  std::string unloaded;
  const SqliteLibrary* library = sqlite_library(unloaded);
  if (!library) return unloaded;
  const SqliteLibrary& sq = *library;
  if (std::string why = make_folders_of(path); !why.empty()) return "THE PLACE IS NOT KEPT: " + why;
  sqlite3* db = nullptr;
  int rc = sq.open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    std::string why = db ? sq.errmsg(db) : "OUT OF MEMORY";
    sq.close(db);
    return "THE PLACE IS NOT KEPT: CANNOT OPEN " + path + ": " + os::upper(why);
  }
  auto book = std::make_unique<SqliteBook>(sq, db);
  // Another session keeping its place holds the database for a moment at most.
  sq.busy_timeout(db, 3000);
  if (auto e = book->exec(
          "CREATE TABLE IF NOT EXISTS places (draft TEXT PRIMARY KEY, kind INTEGER, "
          "repeat INTEGER, pick INTEGER, weaving INTEGER, unwoven INTEGER, tabby INTEGER, "
          "separators INTEGER, thread_group INTEGER, thread_right_to_left INTEGER, "
          "thread_done INTEGER, saved INTEGER, used INTEGER)"))
    return *e;
  return std::unique_ptr<PlaceBook>(std::move(book));
}

#else

std::variant<std::unique_ptr<PlaceBook>, std::string> open_place_book(const std::string&) {
  return std::string("THE PLACE IS NOT KEPT: THIS BUILD HAS NO SQLITE");
}

#endif

}  // namespace volan::weaving

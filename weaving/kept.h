// The place in each draft at the loom, kept between sittings: the draft
// found by what it weaves (so a renamed or copied file finds its place and
// an edited one starts again), its place in a small SQLite database under
// the weaver's state folder, the last 100 drafts.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "draft/draft.h"
#include "weaving/sequence.h"
#include "weaving/threading.h"

namespace volan::weaving {

inline constexpr int drafts_kept = 100;

struct KeptPlace {
  Place place;
  ThreadingPlace threading;
  std::int64_t saved = 0;  // when, in seconds since 1970
  bool operator==(const KeptPlace&) const = default;
};

// What the draft weaves, as a key: its threading, tie-up, treadling or
// liftplan, counts, shed and weft colours hashed (its title, notes and file
// name play no part).
std::string draft_key(const draft::Draft& draft);

class PlaceBook {
 public:
  virtual ~PlaceBook() = default;
  virtual std::optional<KeptPlace> find(const std::string& key) = 0;
  // Keeps the place (the draft's earlier one replaced, the drafts beyond the
  // last 100 used forgotten); why it could not, or nullopt.
  virtual std::optional<std::string> keep(const std::string& key, const KeptPlace& place) = 0;
};

// The book in the database at `path`, made with its folder when missing; or
// why it cannot be opened. Two sessions may keep places in it at once.
std::variant<std::unique_ptr<PlaceBook>, std::string> open_place_book(const std::string& path);

// Where the book is: $XDG_STATE_HOME/volan/places.db, or, with that unset
// or not an absolute path, ~/.local/state/volan/places.db; "" with neither.
std::string place_book_path(const char* xdg_state_home, const char* home);

// The day a place was kept, as the screen says it ("2 JANUARY"; with its
// year when that is not `this_year`).
std::string day_named(const std::tm& day, int this_year);

}  // namespace volan::weaving

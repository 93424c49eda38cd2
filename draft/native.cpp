// The draft made from the weaving a .dtx or .wpo file gave.
#include "draft/native.h"

#include <algorithm>

#include "draft/wif_text.h"
#include "os/capitals.h"

namespace volan::draft::detail {

namespace {

bool any(const std::vector<Mask>& masks) {
  return std::any_of(masks.begin(), masks.end(), [](Mask m) { return m != 0; });
}

int highest_of(const std::vector<Mask>& masks) {
  int h = 0;
  for (Mask m : masks) h = std::max(h, highest(m));
  return h;
}

}  // namespace

std::string quoted(std::string_view text) {
  std::string q = os::upper(text.substr(0, 24));
  for (char& c : q)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
  if (text.size() > 24) q += "...";
  return q;
}

std::optional<long long> whole(std::string_view text) {
  text = trim(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = std::min<long long>(value * 10 + (c - '0'), 1'000'000'000'000LL);
  }
  return negative ? -value : value;
}

void weave_into(const Weaving& w, Draft& d, std::vector<std::string>& warnings) {
  // As WIF: the liftplan weaves unless a treadling presses treadles that a
  // tie-up ties, or the liftplan lifts nothing beside a treadling.
  bool presses = any(w.treadling);
  bool lift =
      w.has_liftplan && (!w.has_treadling || (any(w.liftplan) && (!presses || !any(w.tieup))));
  const std::vector<Mask>& picks = lift ? w.liftplan : w.treadling;

  d.rising_shed = lift ? w.liftplan_rising : w.tieup_rising;
  d.harnesses =
      std::max({w.harnesses, highest_of(w.threading), highest_of(lift ? w.liftplan : w.tieup)});
  d.treadles =
      lift ? 0 : std::max({w.treadles, static_cast<int>(w.tieup.size()), highest_of(w.treadling)});
  d.threading = w.threading;
  d.threading.resize(std::max<std::size_t>(w.threads, w.threading.size()), 0);
  d.picks = picks;
  d.picks.resize(std::max<std::size_t>(w.picks, picks.size()), 0);
  d.tieup = w.tieup;
  d.tieup.resize(d.treadles, 0);

  bool any_pick = any(d.picks);
  if (!d.threading.empty() && !any_pick) warnings.push_back("THE FILE HAS NO TREADLING");
  if (!lift && any_pick && !any(d.tieup)) warnings.push_back("THE FILE HAS NO TIE-UP");
}

}  // namespace volan::draft::detail

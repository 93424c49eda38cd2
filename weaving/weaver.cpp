#include "weaving/weaver.h"

#include "os/capitals.h"

namespace volan::weaving {

std::string harness_refusal(int draft_harnesses, const loom::Config& loom) {
  const std::string draft_has = "THE DRAFT HAS " + std::to_string(draft_harnesses) + " HARNESSES";
  if (loom.harnesses > 0 && draft_harnesses > loom.harnesses)
    return draft_has + ", THE LOOM " + std::to_string(loom.harnesses);
  if (loom.kind != loom::Kind::none && draft_harnesses > loom::most_harnesses(loom.kind))
    return draft_has + ", THE " + std::string(loom::title_of(loom.kind)) + " AT MOST " +
           std::to_string(loom::most_harnesses(loom.kind));
  return "";
}

Weaver::Weaver(const draft::Draft& draft, Place start, LoomPort* loom)
    : draft_(draft), seq_(draft_), place_(start), loom_(loom) {
  if (!seq_.holds(place_.step, place_.extras)) place_ = Place{};
  last_weft_ = seq_.weft_colour(place_.step);
}

std::vector<bool> Weaver::shed() const {
  draft::Mask lifted = threading_lift_ ? *threading_lift_ : seq_.lift(place_.step);
  std::vector<bool> out(static_cast<std::size_t>(seq_.harnesses()));
  for (std::size_t h = 0; h < out.size(); ++h) out[h] = lifted >> h & 1;
  return out;
}

void Weaver::begin() {
  if (!loom_) return;
  loom_->set_direction(place_.weaving);
  loom_->set_lift(shed());
  // Weaving on after unweaving, this first lift is the unwoven pick sent
  // again: the loom's next ask is for the pick after it.
  if (place_.weaving) place_.unwoven = false;
}

void Weaver::moved_to(Place p) {
  place_ = p;
  colour_changed_ = false;
  if (auto weft = seq_.weft_colour(place_.step)) {
    colour_changed_ = last_weft_ && *weft != *last_weft_;
    last_weft_ = weft;
  }
  if (loom_ && !threading_lift_) loom_->set_lift(shed());
}

void Weaver::next() { moved_to(advanced(seq_, place_)); }
void Weaver::back() { moved_to(stepped_back(seq_, place_)); }
void Weaver::jump(int pick) { moved_to(jumped(seq_, place_, pick)); }
void Weaver::set_extras(Extras extras) { moved_to(with_extras(seq_, place_, extras)); }

void Weaver::set_weaving(bool weaving) {
  if (place_.weaving == weaving) return;
  place_.weaving = weaving;
  if (loom_) loom_->set_direction(weaving);
}

void Weaver::lift_for_threading(std::optional<draft::Mask> harnesses) {
  threading_lift_ = harnesses;
  if (loom_) loom_->set_lift(shed());
}

bool Weaver::take(const std::vector<loom::Event>& events) {
  bool moved = false;
  for (const loom::Event& e : events) {
    switch (e.type) {
      case loom::Event::want_pick:
        if (threading_lift_) break;  // threading: the heddles stay lifted
        next();
        moved = true;
        break;
      case loom::Event::weave_direction:
      case loom::Event::unweave_direction:
        // The loom's own switch rules where it has one; the screen's U tells
        // the others.
        place_.weaving = e.type == loom::Event::weave_direction;
        break;
      case loom::Event::error:
        loom_error_ = "THE LOOM SAYS: " + os::upper(e.text);
        break;
      case loom::Event::error_cleared:
        loom_error_.clear();
        break;
      case loom::Event::junk:
        junk_ += e.count;
        break;
      case loom::Event::info:
        loom_info_ = os::upper(e.text);
        break;
    }
  }
  return moved;
}

}  // namespace volan::weaving

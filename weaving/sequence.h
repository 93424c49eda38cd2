// The order a draft is woven in at the loom, as plain values: the draft's
// picks as lifts (the harnesses raised), repeated, with plain-weave (tabby)
// picks between the pattern picks and a separator pick at the end of each
// repeat when the weaver asks for them, and the place the weaving has got
// to, moved pick by pick forwards (weaving) or backwards (unweaving, the
// weft taken out again). No console, no I/O.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "draft/draft.h"

namespace volan::weaving {

using draft::Mask;

// One pick of the weaving order.
struct Step {
  // pattern: the draft's pick `pick` (from 0); tabby: the plain-weave pick
  // woven after pattern pick `pick`; separator: the pick with every harness
  // down that ends the repeat.
  enum Kind { pattern, tabby, separator };
  Kind kind = pattern;
  int repeat = 1;  // from 1
  int pick = 0;    // from 0; for a separator, the repeat's last pick
  bool operator==(const Step&) const = default;
};

// What the weaver asked for besides the pattern picks.
struct Extras {
  bool tabby = false;
  bool separators = false;
  bool operator==(const Extras&) const = default;
};

// The draft's weaving, worked out once: the lift of every pick, the tabby
// sheds from the threading, the weft colours.
class Sequence {
 public:
  // The draft needs a pick at least (weaving_refusal says so).
  explicit Sequence(const draft::Draft& draft);

  int picks() const { return static_cast<int>(lifts_.size()); }  // a repeat's pattern picks
  int harnesses() const { return harnesses_; }
  bool treadled() const { return treadled_; }

  // The harnesses raised at a step (harness h is bit h-1), a sinking-shed
  // draft turned into the harnesses that rise.
  Mask lift(const Step& step) const;
  // The treadles pressed at a step of a treadled draft; a tabby step gives
  // the treadle tied to exactly its shed, where the tie-up has one (0: none).
  Mask treadles(const Step& step) const;
  // Tabby A (which 0) and tabby B (which 1): the two halves of the harnesses
  // that separate every pair of neighbouring warp ends the threading allows.
  Mask tabby_shed(int which) const { return tabby_[which & 1]; }
  // Which tabby a tabby step is: A after the cloth's odd pattern picks, B
  // after its even ones, so they alternate across repeats too.
  int tabby_of(const Step& step) const;
  // The weft colour of a pattern pick; none for tabby and separator picks and
  // for a draft without colours.
  std::optional<draft::Rgb> weft_colour(const Step& step) const;

  Step first() const { return {}; }
  // The step after and before this one in the weaving order; before gives
  // nullopt at the first step of all.
  Step after(const Step& step, const Extras& extras) const;
  std::optional<Step> before(const Step& step, const Extras& extras) const;
  // The step to weave when the extras change under it: a tabby or separator
  // step no longer woven gives the step that followed it.
  Step kept_under(const Step& step, const Extras& extras) const;
  // Whether a step is one of this draft's (a kept place read back is checked).
  bool holds(const Step& step, const Extras& extras) const;

 private:
  int harnesses_ = 0;
  bool treadled_ = false;
  std::vector<Mask> lifts_;
  std::vector<Mask> treadles_;
  Mask tabby_[2] = {0, 0};
  Mask tabby_treadle_[2] = {0, 0};
  std::vector<draft::Rgb> weft_;
};

// Why a draft cannot be woven at all ("" when it can).
std::string weaving_refusal(const draft::Draft& draft);

// Where the weaving is: the step now on the loom (the shed open for it, or
// the one to treadle), the direction, and the extras.
struct Place {
  Step step;
  bool weaving = true;  // false: unweaving
  // The step was reached unweaving (its weft taken out): weaving on sends
  // it again before moving on.
  bool unwoven = false;
  Extras extras;
  bool operator==(const Place&) const = default;
};

// The loom asked for the next pick (or the weaver pressed Space): weaving,
// the step after this one (this one again when it was unwoven); unweaving,
// the one before it, never before the first pick.
Place advanced(const Sequence& seq, Place place);
// The weaver stepped back one pick by hand (Backspace): the one before, to
// weave next, never before the first pick.
Place stepped_back(const Sequence& seq, Place place);
// Weaving pattern pick `pick` (from 1, within the repeat) next.
Place jumped(const Sequence& seq, Place place, int pick);
// Tabby or separators turned on or off: a tabby or separator step no longer
// woven is passed over in the direction of the weaving.
Place with_extras(const Sequence& seq, Place place, Extras extras);
// The steps after this place in its direction, at most `count` (fewer at
// the first pick unweaving).
std::vector<Step> ahead(const Sequence& seq, const Place& place, int count);

}  // namespace volan::weaving

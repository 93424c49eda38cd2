#include "weaving/sequence.h"

#include <algorithm>
#include <array>
#include <bit>

namespace volan::weaving {

namespace {

Mask all_of(int harnesses) { return harnesses >= 64 ? ~Mask{0} : (Mask{1} << harnesses) - 1; }

// The harnesses parted into two sheds so that neighbouring warp ends lie in
// different ones (a plain weave): two-coloured along the threading. A
// threading no two sheds can part that way (a straight draw on three) falls
// back to the odd and the even harnesses, as weavers do.
std::array<Mask, 2> tabby_sheds(const draft::Draft& d) {
  const int n = std::clamp(d.harnesses, 0, draft::max_harnesses);
  const Mask all = all_of(n);
  std::array<Mask, 64> neighbours{};
  Mask before = 0;
  for (Mask end : d.threading) {
    end &= all;
    if (end == 0) continue;  // an unthreaded end lies in no shed
    if (before != 0 && before != end)
      for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
          if (a != b && (before >> a & 1) && (end >> b & 1)) {
            neighbours[a] |= Mask{1} << b;
            neighbours[b] |= Mask{1} << a;
          }
    before = end;
  }
  std::array<int, 64> side;
  side.fill(-1);
  std::array<Mask, 2> shed{0, 0};
  for (int start = 0; start < n; ++start) {
    if (side[start] >= 0) continue;
    side[start] = start % 2;  // a part of its own: its lowest harness by parity
    std::vector<int> queue{start};
    for (std::size_t q = 0; q < queue.size(); ++q) {
      int h = queue[q];
      for (int o = 0; o < n; ++o) {
        if (!(neighbours[h] >> o & 1)) continue;
        if (side[o] < 0) {
          side[o] = 1 - side[h];
          queue.push_back(o);
        } else if (side[o] == side[h]) {
          Mask odd = 0;
          for (int k = 0; k < n; k += 2) odd |= Mask{1} << k;
          return {odd, all & ~odd};
        }
      }
    }
  }
  for (int h = 0; h < n; ++h) shed[side[h]] |= Mask{1} << h;
  return shed;
}

}  // namespace

Sequence::Sequence(const draft::Draft& d)
    : harnesses_(std::clamp(d.harnesses, 0, draft::max_harnesses)), treadled_(!d.liftplan()) {
  for (int p = 0; p < d.pick_count(); ++p) {
    lifts_.push_back(draft::raised(d, p));
    treadles_.push_back(treadled_ ? d.picks[p] : 0);
  }
  if (static_cast<int>(d.weft_colours.size()) == d.pick_count()) weft_ = d.weft_colours;
  auto sheds = tabby_sheds(d);
  tabby_[0] = sheds[0];
  tabby_[1] = sheds[1];
  // A treadle whose tie-up opens exactly a tabby shed is the one to press.
  if (treadled_) {
    draft::Draft one = d;
    one.picks.assign(1, 0);
    for (int t = d.treadles - 1; t >= 0 && t < draft::max_treadles; --t) {
      one.picks[0] = Mask{1} << t;
      Mask lifted = draft::raised(one, 0);
      for (int w = 0; w < 2; ++w)
        if (lifted == tabby_[w] && lifted != 0) tabby_treadle_[w] = Mask{1} << t;
    }
  }
}

int Sequence::tabby_of(const Step& step) const {
  long long woven = static_cast<long long>(step.repeat - 1) * picks() + step.pick;
  return static_cast<int>(woven % 2);
}

Mask Sequence::lift(const Step& step) const {
  switch (step.kind) {
    case Step::pattern:
      return lifts_.at(step.pick);
    case Step::tabby:
      return tabby_[tabby_of(step)];
    case Step::separator:
      return 0;
  }
  return 0;
}

Mask Sequence::treadles(const Step& step) const {
  switch (step.kind) {
    case Step::pattern:
      return treadles_.at(step.pick);
    case Step::tabby:
      return tabby_treadle_[tabby_of(step)];
    case Step::separator:
      return 0;
  }
  return 0;
}

std::optional<draft::Rgb> Sequence::weft_colour(const Step& step) const {
  if (step.kind != Step::pattern || weft_.empty()) return std::nullopt;
  return weft_.at(step.pick);
}

Step Sequence::after(const Step& s, const Extras& x) const {
  const int last = picks() - 1;
  if (s.kind == Step::pattern && x.tabby) return {Step::tabby, s.repeat, s.pick};
  if (s.kind != Step::separator && s.pick == last && x.separators)
    return {Step::separator, s.repeat, last};
  if (s.kind != Step::separator && s.pick < last) return {Step::pattern, s.repeat, s.pick + 1};
  return {Step::pattern, s.repeat + 1, 0};
}

std::optional<Step> Sequence::before(const Step& s, const Extras& x) const {
  const int last = picks() - 1;
  switch (s.kind) {
    case Step::tabby:
      return Step{Step::pattern, s.repeat, s.pick};
    case Step::separator:
      return Step{x.tabby ? Step::tabby : Step::pattern, s.repeat, last};
    case Step::pattern:
      break;
  }
  if (s.pick > 0) return Step{x.tabby ? Step::tabby : Step::pattern, s.repeat, s.pick - 1};
  if (s.repeat <= 1) return std::nullopt;
  if (x.separators) return Step{Step::separator, s.repeat - 1, last};
  return Step{x.tabby ? Step::tabby : Step::pattern, s.repeat - 1, last};
}

Step Sequence::kept_under(const Step& s, const Extras& x) const {
  if (s.kind == Step::tabby && !x.tabby) return after({Step::pattern, s.repeat, s.pick}, x);
  if (s.kind == Step::separator && !x.separators) return {Step::pattern, s.repeat + 1, 0};
  return s;
}

bool Sequence::holds(const Step& s, const Extras& x) const {
  if (s.repeat < 1 || s.pick < 0 || s.pick >= picks()) return false;
  switch (s.kind) {
    case Step::pattern:
      return true;
    case Step::tabby:
      return x.tabby;
    case Step::separator:
      return x.separators && s.pick == picks() - 1;
  }
  return false;
}

std::string weaving_refusal(const draft::Draft& d) {
  if (d.pick_count() == 0) return "THE DRAFT HAS NO PICKS TO WEAVE";
  if (d.harnesses < 1) return "THE DRAFT HAS NO HARNESSES";
  return "";
}

Place advanced(const Sequence& seq, Place p) {
  if (p.weaving) {
    if (!p.unwoven) p.step = seq.after(p.step, p.extras);
    p.unwoven = false;
    return p;
  }
  if (auto back = seq.before(p.step, p.extras)) p.step = *back;
  p.unwoven = true;
  return p;
}

Place stepped_back(const Sequence& seq, Place p) {
  if (auto back = seq.before(p.step, p.extras)) p.step = *back;
  p.unwoven = false;
  return p;
}

Place jumped(const Sequence& seq, Place p, int pick) {
  p.step = {Step::pattern, p.step.repeat, std::clamp(pick, 1, seq.picks()) - 1};
  p.unwoven = false;
  return p;
}

Place with_extras(const Sequence& seq, Place p, Extras extras) {
  Step kept = seq.kept_under(p.step, extras);
  if (!(kept == p.step)) {
    // The pick dropped is passed over in the direction of the weaving:
    // unweaving, the pick before it is the next to take out; weaving, the
    // pick after it is new cloth, sent once.
    if (!p.weaving) kept = seq.before(p.step, extras).value_or(kept);
    p.unwoven = !p.weaving;
  }
  p.step = kept;
  p.extras = extras;
  return p;
}

std::vector<Step> ahead(const Sequence& seq, const Place& p, int count) {
  std::vector<Step> out;
  Place at = p;
  while (static_cast<int>(out.size()) < count) {
    Place next = advanced(seq, at);
    if (!next.weaving && next.step == at.step) break;  // unweaving, at the first pick
    out.push_back(next.step);
    at = next;
  }
  return out;
}

}  // namespace volan::weaving

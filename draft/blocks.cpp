#include "draft/blocks.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace volan::draft {

namespace {

Mask bit(int i) { return Mask{1} << i; }
Mask all_of(int n) { return n >= 64 ? ~Mask{0} : (Mask{1} << n) - 1; }
bool has(Mask m, int i) { return (m >> i & 1) != 0; }

// A pick of a unit: a tabby, or the j-th pattern pick of its block treadle
// (each such pick a treadle of its own).
constexpr int tabby_a = -1;
constexpr int tabby_b = -2;

// A structure on `blocks` blocks with the weaver's choices.
struct Plan {
  BlockChoice c;
  int blocks = 0;     // b
  int harnesses = 0;  // what the structure takes for b blocks

  Structure s() const { return c.structure; }
  int unit_threads() const {
    int fixed = info(s()).unit_threads;
    return fixed ? fixed : c.unit_threads;
  }
  // Pattern treadles for each block treadle, and tabby treadles (first).
  int per_block_treadle() const {
    switch (s()) {
      case Structure::twill_blocks:
      case Structure::double_weave:
        return 4;
      case Structure::summer_and_winter:
      case Structure::double_two_tie:
      case Structure::ms_and_os:
      case Structure::huck_lace:
      case Structure::swedish_lace:
        return 2;
      default:
        return 1;
    }
  }
  int tabby_treadles() const {
    switch (s()) {
      case Structure::summer_and_winter:
      case Structure::double_two_tie:
      case Structure::overshot:
      case Structure::monks_belt:
      case Structure::crackle:
        return c.tabby ? 2 : 0;
      case Structure::bronson_lace:
      case Structure::spot_bronson:
      case Structure::huck_lace:
      case Structure::swedish_lace:
        return 2;
      default:
        return 0;
    }
  }

  // The lace weaves' two classes of harness, alternating thread by thread
  // as plain weave: tie 1 with the pattern harnesses of the blocks on tie 2,
  // and tie 2 with those of the blocks on tie 1.
  int lace_class(int h) const {
    if (h < 2) return h;
    return (h - 2) % 2 == 0 ? 1 : 0;
  }
  Mask lace_class_mask(int cls) const {
    Mask m = 0;
    for (int h = 0; h < harnesses; ++h)
      if (lace_class(h) == cls) m |= bit(h);
    return m;
  }

  Mask tabby(int role) const {
    bool a = role == tabby_a;
    switch (s()) {
      case Structure::summer_and_winter:
      case Structure::double_two_tie:
        return a ? Mask{3} : all_of(harnesses) & ~Mask{3};
      case Structure::bronson_lace:
      case Structure::spot_bronson:
        return a ? Mask{1} : all_of(harnesses) & ~Mask{1};
      case Structure::huck_lace:
      case Structure::swedish_lace:
        return lace_class_mask(a ? 0 : 1);
      default: {  // the odd harnesses against the even
        Mask odd = 0;
        for (int h = 0; h < harnesses; h += 2) odd |= bit(h);
        return a ? odd : all_of(harnesses) & ~odd;
      }
    }
  }

  // The harnesses the pattern pick j of a block treadle raises when the
  // blocks of `pattern` weave pattern and the others background.
  Mask pattern_lift(Mask pattern, int j) const {
    const int b = blocks;
    const Mask all = all_of(harnesses);
    Mask lift = 0;
    switch (s()) {
      case Structure::twill_blocks: {
        int p = c.pattern_lifts;
        for (int k = 0; k < b; ++k)
          for (int i = 0; i < 4; ++i)
            if ((i < p) == has(pattern, k)) lift |= bit(4 * k + (j + i) % 4);
        return lift;
      }
      case Structure::summer_and_winter:
        lift = bit(j);
        for (int k = 0; k < b; ++k)
          if (!has(pattern, k)) lift |= bit(2 + k);
        return lift;
      case Structure::double_two_tie:
        lift = bit(j);
        for (int k = 0; k < b; ++k)
          if (!has(pattern, k)) lift |= bit(2 + 2 * k) | bit(3 + 2 * k);
        return lift;
      case Structure::overshot:
        for (int k = 0; k < b; ++k)
          if (has(pattern, k)) lift |= bit(k) | bit((k + 1) % harnesses);
        return all & ~lift;
      case Structure::monks_belt:
        for (int k = 0; k < b; ++k)
          if (has(pattern, k)) lift |= bit(2 * k) | bit(2 * k + 1);
        return all & ~lift;
      case Structure::crackle:
        for (int k = 0; k < b; ++k)
          if (has(pattern, k)) lift |= bit((k + 1) % harnesses) | bit((k + 2) % harnesses);
        return all & ~lift;
      case Structure::ms_and_os:
        if (has(pattern, 1)) return j == 0 ? 0b0101 : 0b1010;
        return j == 0 ? 0b0011 : 0b1100;
      case Structure::bronson_lace:
        lift = bit(1);
        for (int k = 0; k < b; ++k)
          if (!has(pattern, k)) lift |= bit(2 + k);
        return lift;
      case Structure::spot_bronson:
        for (int k = 0; k < b; ++k)
          if (!has(pattern, k)) lift |= bit(1 + k);
        return lift;
      case Structure::huck_lace:
      case Structure::swedish_lace: {
        // A pattern block's threads all sink on the picks of the class its
        // tie is not in: the weft floats over the unit there. Elsewhere huck
        // weaves plain weave; in Swedish lace a background block's pattern
        // harness rises on every pick, its threads floating over the weft.
        lift = lace_class_mask(j);
        bool swedish = s() == Structure::swedish_lace;
        for (int k = 0; k < b; ++k) {
          if (has(pattern, k)) {
            if (k % 2 != j) lift &= ~bit(2 + k);
          } else if (swedish) {
            lift |= bit(2 + k);
          }
        }
        return lift;
      }
      case Structure::double_weave:
        for (int k = 0; k < b; ++k) {
          Mask top = bit(2 * k) | bit(2 * k + 1);
          Mask bottom = bit(2 * b + 2 * k) | bit(2 * b + 2 * k + 1);
          bool second_on_top = has(pattern, k);
          switch (j) {
            case 0:
              lift |= bit(2 * k) | (second_on_top ? bottom : 0);
              break;
            case 1:
              lift |= bit(2 * b + 2 * k) | (second_on_top ? 0 : top);
              break;
            case 2:
              lift |= bit(2 * k + 1) | (second_on_top ? bottom : 0);
              break;
            default:
              lift |= bit(2 * b + 2 * k + 1) | (second_on_top ? 0 : top);
              break;
          }
        }
        return lift;
    }
    return 0;
  }

  // Whether block k weaves pattern, from the lifts of the pattern picks of
  // a unit (lifts[j] for pattern pick j): the inverse of pattern_lift.
  bool reads_pattern(const std::vector<Mask>& lifts, int k) const {
    switch (s()) {
      case Structure::twill_blocks:
        return has(lifts[0], 4 * k);
      case Structure::summer_and_winter:
      case Structure::bronson_lace:
        return !has(lifts[0], 2 + k);
      case Structure::double_two_tie:
        return !has(lifts[0], 2 + 2 * k);
      case Structure::overshot:
        return !has(lifts[0], k) && !has(lifts[0], (k + 1) % harnesses);
      case Structure::monks_belt:
        return !has(lifts[0], 2 * k) && !has(lifts[0], 2 * k + 1);
      case Structure::crackle:
        return !has(lifts[0], (k + 1) % harnesses) && !has(lifts[0], (k + 2) % harnesses);
      case Structure::ms_and_os:
        return lifts[0] == (k == 0 ? Mask{0b0011} : Mask{0b0101});
      case Structure::spot_bronson:
        return !has(lifts[0], 1 + k);
      case Structure::huck_lace:
        return !has(lifts[k % 2 == 0 ? 1 : 0], 2 + k);
      case Structure::swedish_lace:
        return !has(lifts[k % 2], 2 + k);
      case Structure::double_weave:
        return has(lifts[0], 2 * blocks + 2 * k);
    }
    return false;
  }
};

// The threading, unit by unit: each unit's harnesses (from 0) with the
// incidentals that join it to the unit before put first.
struct Threader {
  const Plan* plan;
  int prev_block = -1;
  int last = -1;  // the harness of the thread before

  struct Unit {
    std::vector<int> threads;
    int incidentals = 0;
  };

  Unit unit(int k) {
    const Plan& p = *plan;
    Unit u;
    std::vector<int>& t = u.threads;
    const int n = p.unit_threads();
    const int h = p.harnesses;
    auto alternate = [&](int first, int second) {
      for (int i = 0; i < n; ++i) t.push_back(i % 2 == 0 ? first : second);
    };
    switch (p.s()) {
      case Structure::twill_blocks:
        t = {4 * k, 4 * k + 1, 4 * k + 2, 4 * k + 3};
        break;
      case Structure::summer_and_winter:
        t = {0, 2 + k, 1, 2 + k};
        break;
      case Structure::double_two_tie:
        t = {0, 2 + 2 * k, 1, 3 + 2 * k};
        break;
      case Structure::overshot: {
        // The block's two harnesses in turn, odd and even alternating across
        // the joins: the unit begins on the one of the other parity.
        int a = k, b = (k + 1) % h;
        if (last >= 0 && last % 2 == a % 2) std::swap(a, b);
        alternate(a, b);
        break;
      }
      case Structure::monks_belt:
        alternate(2 * k, 2 * k + 1);
        break;
      case Structure::crackle: {
        // Where the blocks' parities would clash, the first harness of the
        // block before is threaded again between them; where a block is
        // skipped, its first two.
        if (last >= 0 && prev_block != k) {
          if (last % 2 == k % 2) {
            t.push_back(prev_block);
          } else if (k != (prev_block + 1) % h && k != (prev_block + h - 1) % h) {
            t.push_back(prev_block);
            t.push_back((prev_block + 1) % h);
          }
        }
        u.incidentals = static_cast<int>(t.size());
        for (int i : {0, 1, 2, 1}) t.push_back((k + i) % h);
        break;
      }
      case Structure::ms_and_os:
        t = k == 0 ? std::vector<int>{0, 1, 0, 1, 2, 3, 2, 3}
                   : std::vector<int>{0, 2, 0, 2, 1, 3, 1, 3};
        break;
      case Structure::bronson_lace:
        t = {0, 2 + k, 0, 2 + k, 0, 1};
        break;
      case Structure::spot_bronson:
        alternate(0, 1 + k);
        break;
      case Structure::huck_lace:
      case Structure::swedish_lace: {
        // The blocks on tie 1 and tie 2 in turn keep the plain weave's
        // alternation; a block after one of the same tie (itself) takes
        // the other tie's thread between them.
        int tie = k % 2;
        if (last >= 0 && p.lace_class(last) == p.lace_class(tie)) t.push_back(1 - tie);
        u.incidentals = static_cast<int>(t.size());
        for (int i = 0; i < 5; ++i) t.push_back(i % 2 == 0 ? tie : 2 + k);
        break;
      }
      case Structure::double_weave: {
        int b = p.blocks;
        t = {2 * k, 2 * b + 2 * k, 2 * k + 1, 2 * b + 2 * k + 1};
        break;
      }
    }
    prev_block = k;
    last = t.back();
    return u;
  }
};

// The treadling, unit by unit: the roles of a unit's picks.
struct Treadler {
  const Plan& p;
  bool started = false;
  int next_tabby = tabby_a;

  std::vector<int> unit() {
    std::vector<int> roles;
    auto pattern = [&](int j) {
      roles.push_back(j);
      if (p.tabby_treadles() && p.c.tabby) {
        roles.push_back(next_tabby);
        next_tabby = next_tabby == tabby_a ? tabby_b : tabby_a;
      }
    };
    switch (p.s()) {
      case Structure::twill_blocks:
      case Structure::double_weave:
        roles = {0, 1, 2, 3};
        break;
      case Structure::summer_and_winter:
      case Structure::double_two_tie:
        for (int d : p.c.pairs ? std::vector<int>{0, 1, 1, 0} : std::vector<int>{0, 1}) pattern(d);
        break;
      case Structure::overshot:
      case Structure::monks_belt:
        for (int i = 0; i < p.unit_threads() / 2; ++i) pattern(0);
        break;
      case Structure::crackle:
        pattern(0);
        pattern(0);
        break;
      case Structure::ms_and_os:
        roles = {0, 1, 0, 1, 0, 1, 0, 1};
        break;
      case Structure::bronson_lace:
        roles = {tabby_a, 0, tabby_a, 0, tabby_a, tabby_b};
        break;
      case Structure::spot_bronson:
        roles = {0, tabby_a, 0, tabby_b};
        break;
      case Structure::huck_lace:
      case Structure::swedish_lace:
        // Tabby b joins each unit to the one before; between them a block
        // on tie 1 floats on the class-1 picks, one on tie 2 on the last two
        // class-0 picks. Each block's pattern threads then rise once a
        // unit: on tabby b (tie 1) or tabby a (tie 2), which opens the unit
        // in place of a class-0 pattern pick that would float tie 2's
        // blocks a third time.
        if (started) roles.push_back(tabby_b);
        for (int j : {tabby_a, 1, 0, 1, 0}) roles.push_back(j);
        break;
    }
    started = true;
    return roles;
  }
};

std::string counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::optional<std::string> check_plan(const Plan& p) {
  const StructureInfo& in = info(p.s());
  if (p.c.units < 1 || p.c.units > max_units) return "A PROFILE SQUARE HAS 1 TO 100 UNITS";
  if (!in.unit_threads &&
      (p.c.unit_threads < 2 || p.c.unit_threads > max_unit_threads || p.c.unit_threads % 2))
    return std::string(in.name) + " TAKES AN EVEN NUMBER OF THREADS IN A UNIT, 2 TO 20";
  if (in.lifts_asked && (p.c.pattern_lifts < 1 || p.c.pattern_lifts > 3))
    return "A TWILL BLOCK LIFTS 1, 2 OR 3 OF ITS 4 HARNESSES";
  if (p.harnesses == 0) {
    if (p.s() == Structure::ms_and_os) return "M'S AND O'S ON 4 HARNESSES TAKES 2 BLOCKS";
    return std::string(in.name) + " ON 64 HARNESSES TAKES AT MOST " +
           std::to_string(most_blocks(p.s())) + " BLOCKS; THIS PROFILE HAS " +
           std::to_string(p.blocks);
  }
  return std::nullopt;
}

// The block weave of a read profile, every check made.
std::variant<Draft, std::string> weave_profile(const Profile& pr, const Plan& plan,
                                               const Draft& base) {
  if (auto refusal = check_plan(plan)) return *refusal;
  const char* name = info(plan.s()).name;
  if (plan.s() == Structure::ms_and_os) {
    auto one_block = [&](Mask m, const std::string& what) -> std::optional<std::string> {
      int n = std::popcount(m);
      if (n == 1) return std::nullopt;
      return "M'S AND O'S WEAVES ONE BLOCK IN PATTERN AT A TIME; " + what + " HAS " +
             std::to_string(n);
    };
    if (pr.liftplan) {
      for (std::size_t i = 0; i < pr.pattern.size(); ++i)
        if (auto r = one_block(pr.pattern[i], "PROFILE PICK " + std::to_string(i + 1))) return *r;
    } else {
      for (int t = 0; t < pr.treadles; ++t)
        if (auto r = one_block(pr.tieup[t], "PROFILE TREADLE " + std::to_string(t + 1))) return *r;
    }
  }
  int treadles = pr.liftplan ? 0 : treadles_for(plan.c, pr.treadles);
  if (treadles > max_treadles)
    return std::string(name) + " NEEDS " + std::to_string(treadles) +
           " TREADLES; MAKE THE PROFILE A LIFTPLAN (L) FIRST";

  Draft d = base;
  d.harnesses = plan.harnesses;
  d.treadles = treadles;
  d.rising_shed = true;
  d.threading.clear();
  d.picks.clear();
  d.tieup.clear();
  d.warp_colours.clear();
  d.weft_colours.clear();
  d.warp_spacing.clear();
  d.warp_thickness.clear();
  d.weft_spacing.clear();
  d.weft_thickness.clear();
  bool warp_coloured = !base.warp_colours.empty();
  bool weft_coloured = !base.weft_colours.empty();

  Threader threader{&plan};
  for (std::size_t i = 0; i < pr.threading.size(); ++i) {
    for (int u = 0; u < plan.c.units; ++u) {
      for (int h : threader.unit(pr.threading[i]).threads) {
        if (d.threading.size() >= static_cast<std::size_t>(max_threads))
          return std::string(name) + " OF THIS PROFILE HAS MORE THAN 10000 THREADS";
        d.threading.push_back(bit(h));
        if (warp_coloured) d.warp_colours.push_back(base.warp_colours[i]);
      }
    }
  }

  const int tabbies = plan.tabby_treadles();
  const int per = plan.per_block_treadle();
  if (!pr.liftplan) {
    d.tieup.assign(treadles, 0);
    if (tabbies) {
      d.tieup[0] = plan.tabby(tabby_a);
      d.tieup[1] = plan.tabby(tabby_b);
    }
    for (int t = 0; t < pr.treadles; ++t)
      for (int j = 0; j < per; ++j)
        d.tieup[tabbies + t * per + j] = plan.pattern_lift(pr.tieup[t], j);
  }
  Treadler treadler{plan};
  for (std::size_t i = 0; i < pr.pattern.size(); ++i) {
    for (int u = 0; u < plan.c.units; ++u) {
      for (int role : treadler.unit()) {
        if (d.picks.size() >= static_cast<std::size_t>(max_picks))
          return std::string(name) + " OF THIS PROFILE HAS MORE THAN 10000 PICKS";
        if (pr.liftplan) {
          d.picks.push_back(role < 0 ? plan.tabby(role) : plan.pattern_lift(pr.pattern[i], role));
        } else {
          int treadle = role == tabby_a   ? 0
                        : role == tabby_b ? 1
                                          : tabbies + pr.treadling[i] * per + role;
          d.picks.push_back(bit(treadle));
        }
        if (weft_coloured) d.weft_colours.push_back(base.weft_colours[i]);
      }
    }
  }
  return d;
}

Plan plan_for(const BlockChoice& c, int blocks) {
  Plan p;
  p.c = c;
  if (info(c.structure).unit_threads) p.c.unit_threads = 0;
  p.blocks = blocks;
  p.harnesses = harnesses_for(c.structure, blocks);
  return p;
}

std::string titled(const std::string& title, const Plan& p) {
  std::string tail =
      std::string(info(p.s()).name) + " ON " + counted(p.harnesses, "HARNESS", "HARNESSES");
  return title.empty() ? tail : title + ", " + tail;
}

// The title without the part a substitution gave it.
std::string untitled(const std::string& title, const Plan& p) {
  std::string tail = titled("", p);
  if (title == tail) return "";
  std::string suffix = ", " + tail;
  if (title.size() > suffix.size() &&
      title.compare(title.size() - suffix.size(), suffix.size(), suffix) == 0)
    return title.substr(0, title.size() - suffix.size());
  return title;
}

// The choices worth trying when a draft is read back: every one the weaver
// could have made.
std::vector<BlockChoice> choices_of(const StructureInfo& in) {
  std::vector<BlockChoice> out;
  std::vector<int> sizes = {0};
  if (!in.unit_threads) {
    sizes.clear();  // the largest first: one unit of 4 rather than two of 2
    for (int n = max_unit_threads; n >= 2; n -= 2) sizes.push_back(n);
  }
  for (int size : sizes)
    for (bool tabby : in.tabby_asked ? std::vector<bool>{true, false} : std::vector<bool>{true})
      for (bool pairs : in.pairs_asked ? std::vector<bool>{false, true} : std::vector<bool>{false})
        for (int lifts : in.lifts_asked ? std::vector<int>{3, 2, 1} : std::vector<int>{3}) {
          BlockChoice c;
          c.structure = in.structure;
          c.unit_threads = size;
          c.tabby = tabby;
          c.pairs = pairs;
          c.pattern_lifts = lifts;
          out.push_back(c);
        }
  return out;
}

// A unit read back: its block (threads) or its pattern (picks), and where
// it began.
struct ReadUnit {
  int block = 0;     // threads: the block; picks: the block treadle (treadled)
  Mask pattern = 0;  // picks: the blocks in pattern
  int first = 0;     // the first thread of the unit proper, or the unit's first pick
};

std::optional<std::vector<ReadUnit>> read_threading(const Draft& d, const Plan& p) {
  std::vector<ReadUnit> out;
  Threader th{&p};
  std::size_t at = 0;
  while (at < d.threading.size()) {
    bool found = false;
    for (int k = 0; k < p.blocks && !found; ++k) {
      Threader trial = th;
      Threader::Unit u = trial.unit(k);
      if (at + u.threads.size() > d.threading.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < u.threads.size() && same; ++i)
        same = d.threading[at + i] == bit(u.threads[i]);
      if (!same) continue;
      out.push_back({k, 0, static_cast<int>(at) + u.incidentals});
      at += u.threads.size();
      th = trial;
      found = true;
    }
    if (!found) return std::nullopt;
  }
  return out;
}

std::optional<std::vector<ReadUnit>> read_treadling(const Draft& d, const Plan& p) {
  std::vector<ReadUnit> out;
  const int tabbies = p.tabby_treadles();
  const int per = p.per_block_treadle();
  Treadler tr{p};
  std::size_t at = 0;
  while (at < d.picks.size()) {
    std::vector<int> roles = tr.unit();
    if (at + roles.size() > d.picks.size()) return std::nullopt;
    ReadUnit u;
    u.first = static_cast<int>(at);
    std::vector<Mask> lifts(per, 0);
    if (d.liftplan()) {
      for (std::size_t i = roles.size(); i-- > 0;)
        if (roles[i] >= 0) lifts[roles[i]] = d.picks[at + i];
    } else {
      std::size_t i = 0;
      while (i < roles.size() && roles[i] < 0) ++i;
      if (i == roles.size() || std::popcount(d.picks[at + i]) != 1) return std::nullopt;
      int t = std::countr_zero(d.picks[at + i]) - tabbies - roles[i];
      if (t < 0 || t % per) return std::nullopt;
      u.block = t / per;
      for (int j = 0; j < per; ++j) {
        std::size_t treadle = tabbies + static_cast<std::size_t>(u.block) * per + j;
        if (treadle >= d.tieup.size()) return std::nullopt;
        lifts[j] = d.tieup[treadle];
      }
    }
    for (int k = 0; k < p.blocks; ++k)
      if (p.reads_pattern(lifts, k)) u.pattern |= bit(k);
    out.push_back(u);
    at += roles.size();
  }
  return out;
}

// The largest number of units that divides every run of one block's units
// in the threading and of one block treadle's (or pattern's) in the treadling.
int common_units(const std::vector<ReadUnit>& threads, const std::vector<ReadUnit>& picks,
                 bool liftplan) {
  int g = 0;
  auto runs = [&g](const std::vector<ReadUnit>& units, auto key) {
    std::size_t i = 0;
    while (i < units.size()) {
      std::size_t j = i;
      while (j < units.size() && key(units[j]) == key(units[i])) ++j;
      g = std::gcd(g, static_cast<int>(j - i));
      i = j;
    }
  };
  runs(threads, [](const ReadUnit& u) { return static_cast<Mask>(u.block); });
  if (liftplan)
    runs(picks, [](const ReadUnit& u) { return u.pattern; });
  else
    runs(picks, [](const ReadUnit& u) { return static_cast<Mask>(u.block); });
  return std::max(g, 1);
}

std::optional<ProfileRead> read_as(const Draft& d, const BlockChoice& choice, int blocks,
                                   int units) {
  Plan p = plan_for(choice, blocks);
  std::optional<std::vector<ReadUnit>> threads = read_threading(d, p);
  if (!threads) return std::nullopt;
  std::optional<std::vector<ReadUnit>> picks = read_treadling(d, p);
  if (!picks) return std::nullopt;
  int n = units;
  if (n <= 0) {
    // Past the most a square takes (one block all the way: 150 units), the
    // largest of its divisors that a square takes.
    int common = common_units(*threads, *picks, d.liftplan());
    for (n = std::min(common, max_units); common % n; --n) {
    }
  }
  if (threads->size() % n || picks->size() % n || n > max_units) return std::nullopt;

  int used = 0;
  for (const ReadUnit& u : *threads) used = std::max(used, u.block + 1);
  ProfileRead out;
  out.choice = p.c;
  out.choice.units = n;
  Draft& pr = out.profile;
  pr = d;
  pr.title = untitled(d.title, p);
  pr.harnesses = used;
  pr.rising_shed = true;
  pr.threading.clear();
  pr.picks.clear();
  pr.tieup.clear();
  pr.warp_colours.clear();
  pr.weft_colours.clear();
  for (std::size_t i = 0; i < threads->size(); i += n) {
    pr.threading.push_back(bit((*threads)[i].block));
    if (!d.warp_colours.empty()) pr.warp_colours.push_back(d.warp_colours[(*threads)[i].first]);
  }
  Mask blocks_used = all_of(used);
  if (d.liftplan()) {
    pr.treadles = 0;
    for (std::size_t i = 0; i < picks->size(); i += n)
      pr.picks.push_back((*picks)[i].pattern & blocks_used);
  } else {
    int tabbies = p.tabby_treadles(), per = p.per_block_treadle();
    if (d.treadles < tabbies || (d.treadles - tabbies) % per) return std::nullopt;
    pr.treadles = (d.treadles - tabbies) / per;
    if (pr.treadles == 0) return std::nullopt;
    pr.tieup.assign(pr.treadles, 0);
    for (int t = 0; t < pr.treadles; ++t) {
      std::vector<Mask> lifts(per);
      for (int j = 0; j < per; ++j) lifts[j] = d.tieup[tabbies + t * per + j];
      for (int k = 0; k < used; ++k)
        if (p.reads_pattern(lifts, k)) pr.tieup[t] |= bit(k);
    }
    for (std::size_t i = 0; i < picks->size(); i += n) pr.picks.push_back(bit((*picks)[i].block));
  }
  for (std::size_t i = 0; i < picks->size(); i += n)
    if (!d.weft_colours.empty()) pr.weft_colours.push_back(d.weft_colours[(*picks)[i].first]);

  // Only a profile that makes the draft again is its profile.
  auto again = substitute(pr, out.choice, pr.title);
  const Draft* made = std::get_if<Draft>(&again);
  if (!made || made->harnesses != d.harnesses || made->treadles != d.treadles ||
      made->threading != d.threading || made->picks != d.picks)
    return std::nullopt;
  if (!d.liftplan()) {
    std::vector<Mask> tieup = d.tieup;
    tieup.resize(d.treadles, 0);
    if (made->tieup != tieup) return std::nullopt;
  }
  return out;
}

}  // namespace

const std::vector<StructureInfo>& structures() {
  static const std::vector<StructureInfo> list = {
      {Structure::twill_blocks, "TWILL BLOCKS", 4, false, false, true},
      {Structure::summer_and_winter, "SUMMER AND WINTER", 4, true, true, false},
      {Structure::double_two_tie, "DOUBLE TWO-TIE", 4, true, true, false},
      {Structure::overshot, "OVERSHOT", 0, true, false, false},
      {Structure::monks_belt, "MONK'S BELT", 0, true, false, false},
      {Structure::crackle, "CRACKLE", 4, true, false, false},
      {Structure::ms_and_os, "M'S AND O'S", 8, false, false, false},
      {Structure::bronson_lace, "BRONSON LACE", 6, false, false, false},
      {Structure::spot_bronson, "SPOT BRONSON", 0, false, false, false},
      {Structure::huck_lace, "HUCK LACE", 5, false, false, false},
      {Structure::swedish_lace, "SWEDISH LACE", 5, false, false, false},
      {Structure::double_weave, "DOUBLE WEAVE BLOCKS", 4, false, false, false},
  };
  return list;
}

const StructureInfo& info(Structure structure) {
  for (const StructureInfo& i : structures())
    if (i.structure == structure) return i;
  return structures().front();
}

int harnesses_for(Structure structure, int blocks) {
  if (blocks < 1) return 0;
  int h = 0;
  switch (structure) {
    case Structure::twill_blocks:
    case Structure::double_weave:
      h = 4 * blocks;
      break;
    case Structure::summer_and_winter:
    case Structure::bronson_lace:
    case Structure::huck_lace:
    case Structure::swedish_lace:
      h = blocks + 2;
      break;
    case Structure::double_two_tie:
      h = 2 * blocks + 2;
      break;
    case Structure::overshot:
    case Structure::crackle:
      // Odd and even alternate round the harnesses: an even number, at least 4.
      h = std::max(4, blocks + blocks % 2);
      break;
    case Structure::monks_belt:
      h = std::max(4, 2 * blocks);
      break;
    case Structure::ms_and_os:
      h = blocks <= 2 ? 4 : 0;
      break;
    case Structure::spot_bronson:
      h = blocks + 1;
      break;
  }
  return h <= max_harnesses ? h : 0;
}

int most_blocks(Structure structure) {
  int b = 0;
  while (harnesses_for(structure, b + 1)) ++b;
  return b;
}

int treadles_for(const BlockChoice& choice, int block_treadles) {
  Plan p = plan_for(choice, 1);
  return p.tabby_treadles() + p.per_block_treadle() * block_treadles;
}

std::variant<Profile, std::string> read_profile(const Draft& d) {
  Profile pr;
  if (d.threads() == 0) return "THE PROFILE HAS NO THREADS";
  if (d.pick_count() == 0) return "THE PROFILE HAS NO PICKS";
  for (int i = 0; i < d.threads(); ++i) {
    Mask m = d.threading[i];
    if (m == 0) return "THREAD " + std::to_string(i + 1) + " OF THE PROFILE IS ON NO HARNESS";
    if (std::popcount(m) > 1)
      return "THREAD " + std::to_string(i + 1) + " OF THE PROFILE IS ON MORE THAN ONE HARNESS";
    int block = std::countr_zero(m);
    pr.threading.push_back(block);
    pr.blocks = std::max(pr.blocks, block + 1);
  }
  Mask blocks = all_of(pr.blocks);
  pr.liftplan = d.liftplan();
  if (pr.liftplan) {
    for (int p = 0; p < d.pick_count(); ++p) pr.pattern.push_back(raised(d, p) & blocks);
    return pr;
  }
  pr.treadles = d.treadles;
  for (int t = 0; t < d.treadles; ++t) {
    Mask tied = t < static_cast<int>(d.tieup.size()) ? d.tieup[t] : 0;
    pr.tieup.push_back((d.rising_shed ? tied : ~tied) & blocks);
  }
  for (int p = 0; p < d.pick_count(); ++p) {
    Mask pressed = d.picks[p] & all_of(d.treadles);
    if (pressed == 0) return "PICK " + std::to_string(p + 1) + " OF THE PROFILE PRESSES NO TREADLE";
    if (std::popcount(pressed) > 1)
      return "PICK " + std::to_string(p + 1) + " OF THE PROFILE PRESSES MORE THAN ONE TREADLE";
    int t = std::countr_zero(pressed);
    pr.treadling.push_back(t);
    pr.pattern.push_back(pr.tieup[t]);
  }
  return pr;
}

std::variant<Draft, std::string> substitute(const Draft& profile, const BlockChoice& choice,
                                            const std::string& title) {
  auto read = read_profile(profile);
  if (const std::string* refusal = std::get_if<std::string>(&read)) return *refusal;
  const Profile& pr = std::get<Profile>(read);
  Plan plan = plan_for(choice, pr.blocks);
  auto woven = weave_profile(pr, plan, profile);
  if (Draft* d = std::get_if<Draft>(&woven)) d->title = titled(title, plan);
  return woven;
}

std::variant<ProfileRead, std::string> read_back(const Draft& d, int units) {
  if (d.threads() == 0 || d.harnesses < 1) return "THE THREADING IS NOT MADE OF BLOCK UNITS";
  bool threading_read = false;
  // Monk's belt is overshot on blocks that share no harness: read as the
  // narrower structure first.
  std::vector<StructureInfo> order = structures();
  std::stable_partition(order.begin(), order.end(), [](const StructureInfo& i) {
    return i.structure == Structure::monks_belt;
  });
  // Several structures may make the same draft again: overshot of two-
  // thread units makes any crackle, from a profile of twice its threads or
  // more. The shortest profile is the one the draft was made from; of
  // profiles as short, the first structure in the order.
  std::optional<ProfileRead> best;
  auto length = [](const ProfileRead& r) {
    return static_cast<std::size_t>(r.profile.threads()) + r.profile.pick_count();
  };
  for (const StructureInfo& in : order) {
    // The most blocks the structure weaves on the draft's harnesses.
    int blocks = 0;
    for (int b = 1; b <= max_harnesses; ++b)
      if (harnesses_for(in.structure, b) == d.harnesses) blocks = b;
    if (!blocks) continue;
    for (const BlockChoice& c : choices_of(in)) {
      Plan p = plan_for(c, blocks);
      if (!read_threading(d, p)) continue;
      threading_read = true;
      std::optional<ProfileRead> r = read_as(d, c, blocks, units);
      if (r && (!best || length(*r) < length(*best))) best = std::move(r);
    }
  }
  if (best) return *best;
  return threading_read ? "THE TREADLING IS NOT MADE OF BLOCK UNITS"
                        : "THE THREADING IS NOT MADE OF BLOCK UNITS";
}

}  // namespace volan::draft

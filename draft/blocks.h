// Block drafting: a profile draft (blocks A, B, C... in the threading and
// the treadling, a block tie-up of pattern and background) turned into the
// threading, tie-up and treadling of a block weave, a unit of the chosen
// structure for each block, and such a draft read back into its profile.
// Plain values, no console. draft/README.md names where each structure's
// units come from.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "draft/draft.h"

namespace volan::draft {

enum class Structure {
  twill_blocks,
  summer_and_winter,
  double_two_tie,
  overshot,
  monks_belt,
  crackle,
  ms_and_os,
  bronson_lace,
  spot_bronson,
  huck_lace,
  swedish_lace,
  double_weave,
};

// What a structure asks of the weaver beyond the units per profile square.
struct StructureInfo {
  Structure structure;
  const char* name;  // "SUMMER AND WINTER", as the title and the refusals name it
  int unit_threads;  // the threads of a unit; 0: the weaver chooses an even number
  bool tabby_asked;  // tabby between the pattern picks, or none
  bool pairs_asked;  // woven in pairs or in singles
  bool lifts_asked;  // the twill of the pattern: harnesses of 4 lifted
};
// In the order the editor lists them.
const std::vector<StructureInfo>& structures();
const StructureInfo& info(Structure structure);

struct BlockChoice {
  Structure structure = Structure::twill_blocks;
  int units = 1;         // units of a block in each square of the profile (1 to 100)
  int unit_threads = 0;  // for a structure whose unit the weaver sizes: even, 2 to 20
  bool tabby = true;
  bool pairs = false;
  int pattern_lifts = 3;  // twill blocks: 3 of 4 (pattern 3/1, background 1/3), 2 or 1
  friend bool operator==(const BlockChoice&, const BlockChoice&) = default;
};

inline constexpr int max_units = 100;
inline constexpr int max_unit_threads = 20;

// The harnesses a structure takes for `blocks` blocks (0: it cannot weave
// that many on a loom of 64), the most blocks it weaves on 64 harnesses,
// and the treadles it takes for a treadled profile of `block_treadles`.
int harnesses_for(Structure structure, int blocks);
int most_blocks(Structure structure);
int treadles_for(const BlockChoice& choice, int block_treadles);

// A draft read as a profile: each harness of its threading a block, each
// treadle a block treadle whose ties are the blocks weaving pattern (the
// harnesses it raises), or with a liftplan each pick's raised harnesses.
struct Profile {
  int blocks = 0;              // the highest harness threaded
  std::vector<int> threading;  // the block of each thread, from 0
  bool liftplan = false;
  int treadles = 0;            // block treadles (none with a liftplan)
  std::vector<Mask> tieup;     // per block treadle: the blocks in pattern
  std::vector<int> treadling;  // per pick: its block treadle (treadled)
  std::vector<Mask> pattern;   // per pick: the blocks in pattern
};
// A refusal in one line where the draft cannot be read as a profile.
std::variant<Profile, std::string> read_profile(const Draft& draft);

// The block weave of a profile: a unit for every profile thread and pick
// (`units` of them), the title `title, <STRUCTURE> ON n HARNESSES`, the
// colours of each unit its profile thread's and pick's, the rest of what
// the file holds kept. A refusal in one line where the structure cannot
// weave the profile.
std::variant<Draft, std::string> substitute(const Draft& profile, const BlockChoice& choice,
                                            const std::string& title);

// A draft made of the units of one of the structures read back into its
// profile (its title without the structure's part) and the choice that
// makes it again: `units` a square (0: the largest that divides every run
// of units). Refused with THE THREADING IS NOT MADE OF BLOCK UNITS, or the
// treadling's like line, where no structure makes it.
struct ProfileRead {
  Draft profile;
  BlockChoice choice;
};
std::variant<ProfileRead, std::string> read_back(const Draft& draft, int units = 0);

}  // namespace volan::draft

// The suite's draft model: how a cloth is woven on a loom with harnesses
// (shafts, the frames that lift warp threads) and treadles (the pedals, each
// tied to some harnesses by the tie-up); a pick is one pass of the weft
// through the shed, the opening the lifted warp threads leave. Plain
// values, no console, no I/O.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace volan::draft {

inline constexpr int max_harnesses = 64;
inline constexpr int max_treadles = 64;
inline constexpr int max_threads = 10000;
inline constexpr int max_picks = 10000;

// A set of harnesses (bit h-1 for harness h) or of treadles (bit t-1).
using Mask = std::uint64_t;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A [TEXT] entry beside the title ("Author", "Address", "EMail", ...), named
// as the file named it.
struct TextEntry {
  std::string key, value;
  friend bool operator==(const TextEntry&, const TextEntry&) = default;
};

// What a file says of the warp or of the weft as a whole beyond its colour:
// the units its spacing and thickness are given in ("Inches", "Centimeters",
// "Decipoints": inches where a file names none, as the suite writes), and
// the spacing and thickness of a thread not listed on its own (0: none
// given).
struct Yarn {
  std::string units = "Inches";
  double spacing = 0;
  double thickness = 0;
  friend bool operator==(const Yarn&, const Yarn&) = default;
};

// An entry of a file's colour table: its number (from 1) and colour.
struct ColourEntry {
  int number = 0;
  Rgb rgb;
  friend bool operator==(const ColourEntry&, const ColourEntry&) = default;
};

// A section of a file that the library does not read (another program's own,
// or one it does not know): its name and lines as they came, written back so.
struct OtherSection {
  std::string name;
  std::vector<std::string> lines;
  friend bool operator==(const OtherSection&, const OtherSection&) = default;
};

struct Draft {
  std::string title;
  std::string program;  // the program that made it, for Source Program
  // Its Source Version as the file gave it; empty: the suite's own (a draft
  // made here, or saved by a program of the suite under its own name, or a
  // file that gave the suite's version).
  std::string program_version;
  int harnesses = 0;
  int treadles = 0;  // 0: a liftplan, each pick names the harnesses lifted
  // Rising shed: a treadle lifts the harnesses tied to it. Sinking: it lowers
  // them and the others rise.
  bool rising_shed = true;
  std::vector<Mask> threading;  // per warp thread (thread 1 first); 0 unthreaded
  std::vector<Mask> tieup;      // per treadle (treadle 1 first), the harnesses tied
  // Per pick (pick 1 first): the treadles pressed, or with a liftplan the
  // harnesses of the pick's shed, as a treadle tied to them would make it:
  // lifted with a rising shed; with a sinking shed they sink, the others rise.
  std::vector<Mask> picks;
  // One per thread and one per pick, or empty when the draft has no colours
  // (a file gives them a white warp and a blue weft: see wif.h).
  std::vector<Rgb> warp_colours;
  std::vector<Rgb> weft_colours;
  // Per thread and per pick, like the colours: empty, or one each (the
  // yarn's spacing or thickness where the file lists none for it).
  std::vector<double> warp_spacing, warp_thickness;
  std::vector<double> weft_spacing, weft_thickness;
  Yarn warp, weft;

  // What a file holds beyond the weaving, kept so that saving again loses
  // nothing: [TEXT] entries other than the title, [NOTES] lines, and every
  // section not read, in the order the file gave them.
  std::vector<TextEntry> text;
  std::vector<std::string> notes;
  // The file's colour table, every entry with its number as it came (other
  // programs' sections name colours by number), used or not; the colours
  // a draft uses that it lacks are written after it. Empty: the colours
  // are numbered in order of use.
  std::vector<ColourEntry> colour_table;
  std::vector<OtherSection> other_sections;
  // The entries of [WEAVING], [WARP] and [WEFT] not read ("Symbol", another
  // program's own keys): for each of those sections that has any, in that
  // order, its name and the "key=value" lines as they came, written back in it.
  std::vector<OtherSection> other_entries;

  bool liftplan() const { return treadles == 0; }
  int threads() const { return static_cast<int>(threading.size()); }
  int pick_count() const { return static_cast<int>(picks.size()); }
  friend bool operator==(const Draft&, const Draft&) = default;
};

// The harnesses raised at a pick (from 0), tie-up and shed applied.
Mask raised(const Draft& draft, int pick);

// Which thread is on top at each crossing of a rectangle of the cloth.
struct Drawdown {
  int first_pick = 0, first_thread = 0;  // from 0
  int picks = 0, threads = 0;
  std::vector<std::uint8_t> warp_up;              // picks * threads, row by row: 1 warp on top
  bool warp_on_top(int pick, int thread) const {  // from 0, inside the rectangle
    return warp_up[static_cast<std::size_t>(pick) * threads + thread] != 0;
  }
};

// A treadled draft as its liftplan: each pick lifting what its treadles
// are tied to (a liftplan is returned as it is).
Draft liftplan_of(const Draft& draft);

// The whole cloth, or only the window given (clipped to the draft).
Drawdown weave(const Draft& draft);
Drawdown weave(const Draft& draft, int first_pick, int picks, int first_thread, int threads);

}  // namespace volan::draft

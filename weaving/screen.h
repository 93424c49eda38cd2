// The weaving screen drawn on the cell screen, large enough to read from the
// bench: the pick and the count and the repeat in big digits, the treadles
// to press or the harnesses to lift, the weft colour as a swatch, the next
// picks, and a strip of the cloth around the pick now woven (woven picks
// below it, picks to weave above). It draws and nothing else.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "weaving/threading.h"
#include "weaving/weaver.h"

namespace volan::weaving {

// What the screen shows beside the weaving itself.
struct Shown {
  std::string title;    // the draft's
  std::string loom;     // the loom and where it is, or how to weave without one
  std::string kept;     // "KEPT FROM 2 JANUARY", until the first move
  std::string fault;    // the loom's fault or error state, in one line
  std::string message;  // a line for the weaver
  bool dobby = false;   // harnesses lifted, not treadles pressed
  bool end1_right = false;
};

// "PICK 57 OF 120, REPEAT 3"; a tabby pick "TABBY A AFTER PICK 57 OF 120,
// REPEAT 3"; a separator "END OF REPEAT 3: EVERY HARNESS DOWN".
std::string place_text(const Sequence& seq, const Step& step);
// The numbers of a mask's members from 1, blank-separated ("1 3 5").
std::string numbers_of(draft::Mask mask);

void draw_weaving(Console& con, const Weaver& weaver, const Shown& shown);
void draw_threading(Console& con, const draft::Draft& draft, const ThreadingPlace& place,
                    const Shown& shown);

// One line of the keys' screen.
struct KeyLine {
  const char* keys;
  const char* does;
};
void draw_keys(Console& con, const std::string& heading, const std::vector<KeyLine>& lines);
// Why the draft is not woven, in one line, and the keys that can go on.
void draw_refusal(Console& con, const std::string& heading, const std::string& why,
                  const std::vector<KeyLine>& lines);

}  // namespace volan::weaving

/*
 * Turns a draft into plain text: a line of its counts, and a band of its cloth with one line per
 * pick.
 */
#include "drawdown/printout.h"

#include "drawdown/cloth.h"

namespace volan::drawdown {

std::string printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Compared unsigned: where char is signed, a byte such as 0xE9 would be negative and be taken
    // for a control character.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = '?';
  }
  return out;
}

std::string counts_line(const draft::Draft& draft) {
  return count_text(draft.threads(), "THREAD", "THREADS") + ", " +
         count_text(draft.pick_count(), "PICK", "PICKS") + ", " + loom_text(draft);
}

std::vector<std::string> drawdown_lines(const draft::Draft& draft, int first, int count) {
  draft::Drawdown dd = draft::weave(draft, first, count, 0, draft.threads());
  std::vector<std::string> lines;
  for (int p = 0; p < dd.picks; ++p) {
    std::string line(static_cast<std::size_t>(dd.threads), ' ');
    for (int t = 0; t < dd.threads; ++t)
      if (dd.warp_on_top(p, t)) line[t] = 'X';
    // On a pick that is all weft find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole line goes.
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace volan::drawdown

#include "printout/page.h"

#include <algorithm>

namespace volan::printout {

PageSetter::PageSetter(Paper paper, Sink sink)
    : paper_(paper), head_(paper), sink_(std::move(sink)) {
  if (paper.width > 0 && paper.lines > 0) {
    std::size_t cells = static_cast<std::size_t>(paper.width) * most_lines(paper.lines);
    strikes_.assign(cells, 0);
    struck_.assign(cells * most_strikes, 0);
  }
}

void PageSetter::feed(std::string_view bytes) {
  for (char c : bytes) {
    Stroke s = head_.feed(static_cast<std::uint8_t>(c));
    while (pages_ < head_.page()) hand_on();
    if (s.printed && adds(s))
      page_.glyphs.push_back({s.ch, s.column, s.line, s.bold, s.y, s.spacing});
  }
}

bool PageSetter::adds(const Stroke& s) {
  if (strikes_.empty()) return true;
  std::size_t cell = static_cast<std::size_t>(s.line) * paper_.width + s.column;
  std::uint16_t code = s.ch + (s.bold ? 256 : 0);
  std::uint16_t* seen = &struck_[cell * most_strikes];
  int count = strikes_[cell];
  for (int i = 0; i < count; ++i)
    if (seen[i] == code) return false;
  if (count == most_strikes) return false;
  seen[count] = code;
  strikes_[cell] = static_cast<std::uint8_t>(count + 1);
  return true;
}

void PageSetter::finish() {
  while (pages_ < head_.page()) hand_on();
  if (!page_.glyphs.empty() || pages_ == 0) hand_on();
}

void PageSetter::hand_on() {
  sink_(page_);
  page_.glyphs.clear();
  std::fill(strikes_.begin(), strikes_.end(), 0);
  ++pages_;
}

Printout interpret(std::string_view bytes, Paper paper) {
  Printout out;
  PageSetter setter(paper, [&](const Page& p) { out.pages.push_back(p); });
  setter.feed(bytes);
  setter.finish();
  out.other_escapes = setter.other_escapes();
  return out;
}

}  // namespace volan::printout

#include "printout/page.h"

namespace volan::printout {

void PageSetter::feed(std::string_view bytes) {
  for (char c : bytes) {
    Stroke s = head_.feed(static_cast<std::uint8_t>(c));
    while (pages_ < head_.page()) hand_on();
    if (s.printed) page_.glyphs.push_back({s.ch, s.column, s.line, s.bold});
  }
}

void PageSetter::finish() {
  while (pages_ < head_.page()) hand_on();
  if (!page_.glyphs.empty() || pages_ == 0) hand_on();
}

void PageSetter::hand_on() {
  sink_(page_);
  page_.glyphs.clear();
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

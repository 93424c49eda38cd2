// The layout of print statements: items, print zones, `tab` and `spc`, on the
// screen by its cursor and on the printer by the print head's column.
#include "console/console.h"
#include "console/either_screen.h"
#include "console/screen/format.h"

namespace volan {

namespace {

constexpr int zone_width = 14;

bool ends_with_separator(const std::vector<Item>& items) {
  return !items.empty() && std::holds_alternative<Separator>(items.back().v);
}

std::string item_text(const Item& item) {
  if (auto* t = std::get_if<Text>(&item.v)) return t->text;
  if (auto* n = std::get_if<Number>(&item.v)) return format_number(n->value);
  return {};
}

}  // namespace

namespace {

template <class S>
void lay_out_items(S& s, const std::vector<Item>& items) {
  using namespace either;
  auto put_text = [&](const std::string& text) {
    for (char c : text) {
      if (c == '\r')
        s.newline();
      else
        s.put(static_cast<std::uint8_t>(c));
    }
  };
  for (const Item& item : items) {
    if (auto* t = std::get_if<Tab>(&item.v)) {
      // A column beyond the line counts round the line again.
      int n = t->column < 1 ? 1 : (t->column - 1) % width(s) + 1;
      if (pending_wrap(s) || column(s) > n - 1) s.newline();
      while (column(s) < n - 1) s.put(blank);
    } else if (auto* sp = std::get_if<Spc>(&item.v)) {
      // A count beyond the line counts round the line again.
      int n = sp->count < 0 ? 0 : sp->count > width(s) ? sp->count % width(s) : sp->count;
      for (int i = 0; i < n; ++i) s.put(blank);
    } else if (auto* sep = std::get_if<Separator>(&item.v)) {
      if (sep->mark != ',') continue;
      int next = (column(s) / zone_width + 1) * zone_width;
      if (pending_wrap(s) || next >= width(s)) {
        s.newline();
      } else {
        while (column(s) < next) s.put(blank);
      }
    } else {
      put_text(item_text(item));
    }
  }
  if (!ends_with_separator(items)) s.newline();
}

}  // namespace

void Console::emit_screen(const std::vector<Item>& items) {
  on_current([&](auto& s) { lay_out_items(s, items); });
}

void Console::emit_printer(const std::vector<Item>& items) {
  std::string out;
  printout::PrintHead& head = printer_head_;
  auto put = [&](char c) {
    out += c;
    head.feed(static_cast<std::uint8_t>(c));
  };
  auto line_end = [&] {
    put('\r');
    put('\n');
  };
  for (const Item& item : items) {
    if (auto* t = std::get_if<Tab>(&item.v)) {
      int target = t->column < 1 ? 0 : t->column - 1;
      if (head.column() > target) line_end();
      while (head.column() < target) put(' ');
    } else if (auto* sp = std::get_if<Spc>(&item.v)) {
      for (int i = 0; i < sp->count; ++i) put(' ');
    } else if (auto* sep = std::get_if<Separator>(&item.v)) {
      if (sep->mark != ',') continue;
      int next = (head.column() / zone_width + 1) * zone_width;
      while (head.column() < next) put(' ');
    } else {
      // A CR of the program's own is a line end; after an escape it is the
      // escape's command letter, sent as it is.
      for (char c : item_text(item)) {
        if (c == '\r' && !head.in_escape())
          line_end();
        else
          put(c);
      }
    }
  }
  if (!ends_with_separator(items)) line_end();
  printer_send(out);
}

}  // namespace volan

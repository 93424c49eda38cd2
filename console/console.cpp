#include "console/console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/frontend.h"
#include "console/screen/format.h"
#include "console/screen/image.h"
#include "os/posix.h"

namespace volan {

namespace {

constexpr int zone_width = 14;
constexpr long color_memory_linear = 0xB8000;
constexpr long keyboard_status_linear = 0x417;

bool ends_with_separator(const std::vector<Item>& items) {
  return !items.empty() && std::holds_alternative<Separator>(items.back().v);
}

std::string item_text(const Item& item) {
  if (auto* t = std::get_if<Text>(&item.v)) return t->text;
  if (auto* n = std::get_if<Number>(&item.v)) return format_number(n->value);
  return {};
}

std::string upper_text(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

}  // namespace

Console::Console(FrontEnd& front, const Screen& initial, std::uint8_t keyboard_status)
    : front_(front), screen_(initial), keyboard_status_(keyboard_status) {
  screen_.listener = &front_;
}

void Console::clear_screen() { screen_.clear(); }

void Console::locate(int row, int column) { screen_.set_cursor(row - 1, column - 1); }

void Console::locate(int row, int column, int cursor) {
  locate(row, column);
  screen_.cursor_shown = cursor != 0;
}

void Console::set_color(int foreground, int background) {
  screen_.attribute = static_cast<std::uint8_t>((background & 15) << 4 | (foreground & 15));
}

// The screen is always a colour text screen; the mode keeps its width.
void Console::set_text_mode(int, int) {}

void Console::print_items(std::initializer_list<Item> items) {
  print_items(std::vector<Item>(items));
}
void Console::print_items(const std::vector<Item>& items) { emit_screen(items); }

void Console::print_picture(std::string_view picture, float value) {
  emit_screen({Text{format_picture(picture, value)}});
}

void Console::printer_items(std::initializer_list<Item> items) {
  printer_items(std::vector<Item>(items));
}
void Console::printer_items(const std::vector<Item>& items) { emit_printer(items); }

void Console::printer_picture(std::string_view picture, float value) {
  emit_printer({Text{format_picture(picture, value)}});
}

void Console::emit_screen(const std::vector<Item>& items) {
  Screen& s = screen_;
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
      int n = t->column < 1 ? 1 : (t->column - 1) % s.width + 1;
      if (s.pending_wrap || s.column > n - 1) s.newline();
      while (s.column < n - 1) s.put(blank);
    } else if (auto* sp = std::get_if<Spc>(&item.v)) {
      // A count beyond the line counts round the line again.
      int n = sp->count < 0 ? 0 : sp->count > s.width ? sp->count % s.width : sp->count;
      for (int i = 0; i < n; ++i) s.put(blank);
    } else if (auto* sep = std::get_if<Separator>(&item.v)) {
      if (sep->mark != ',') continue;
      int next = (s.column / zone_width + 1) * zone_width;
      if (s.pending_wrap || next >= s.width) {
        s.newline();
      } else {
        while (s.column < next) s.put(blank);
      }
    } else {
      put_text(item_text(item));
    }
  }
  if (!ends_with_separator(items)) s.newline();
}

void Console::emit_printer(const std::vector<Item>& items) {
  std::string out;
  int& col = printer_column_;
  auto line_end = [&] {
    out += "\r\n";
    col = 0;
  };
  for (const Item& item : items) {
    if (auto* t = std::get_if<Tab>(&item.v)) {
      int target = t->column < 1 ? 0 : t->column - 1;
      if (col > target) line_end();
      while (col < target) out += ' ', ++col;
    } else if (auto* sp = std::get_if<Spc>(&item.v)) {
      for (int i = 0; i < sp->count; ++i) out += ' ', ++col;
    } else if (auto* sep = std::get_if<Separator>(&item.v)) {
      if (sep->mark != ',') continue;
      int next = (col / zone_width + 1) * zone_width;
      while (col < next) out += ' ', ++col;
    } else {
      for (char c : item_text(item)) {
        auto byte = static_cast<std::uint8_t>(c);
        if (printer_escape_) {
          // The letter after an escape is a printer command: it prints nothing.
          out += c;
          printer_escape_ = false;
        } else if (c == '\r') {
          line_end();
        } else {
          out += c;
          if (c == '\b')
            col = col > 0 ? col - 1 : 0;
          else if (c == '\n')
            col = 0;
          else if (byte == 27)
            printer_escape_ = true;
          else if (byte >= 32)
            ++col;
        }
      }
    }
  }
  if (!ends_with_separator(items)) line_end();
  printer_send(out);
}

// Printer bytes wait in a buffer until the program next waits for a line,
// switches or ends, so a long listing is not one write per cell.
void Console::printer_send(const std::string& bytes) {
  printer_buffer_ += bytes;
  // Until the printer has taken bytes once, send at once, so a printer that
  // cannot be reached is reported where the printing starts.
  if (!printer_proven_ || printer_buffer_.size() >= 1 << 16) flush_printer();
}

void Console::flush_printer() {
  if (printer_buffer_.empty()) return;
  std::string error;
  bool sent = front_.printer_write(printer_buffer_, error);
  printer_buffer_.clear();
  printer_proven_ = printer_proven_ || sent;
  if (sent || printer_failed_) return;
  printer_failed_ = true;
  show_line("PRINTER NOT AVAILABLE: " + error);
}

// A message of the console's own, on a line of its own: the rest of its row
// is blanked, so nothing an earlier dialogue left there runs on after it.
void Console::show_line(std::string_view text) {
  if (screen_.column != 0 || screen_.pending_wrap) screen_.newline();
  emit_screen({Text{std::string(text)}, semi});
  if (!screen_.pending_wrap)
    for (int c = screen_.column; c < screen_.width; ++c) screen_.erase(screen_.row, c);
  screen_.newline();
}

void Console::input_values(std::string_view prompt, bool question_mark,
                           std::initializer_list<Target> targets) {
  std::vector<FieldKind> kinds;
  for (const Target& t : targets)
    kinds.push_back(std::holds_alternative<float*>(t.v) ? FieldKind::number : FieldKind::text);
  flush_printer();  // a printer message comes before the question, not inside it
  for (;;) {
    std::string shown(prompt);
    if (question_mark) shown += "? ";
    emit_screen({Text{shown}, semi});
    std::string line = read_line();
    Fields fields = parse_fields(line, kinds);
    if (fields.message.empty()) {
      size_t i = 0;
      for (const Target& t : targets) {
        if (auto* f = std::get_if<float*>(&t.v))
          **f = std::get<float>(fields.values[i]);
        else
          *std::get<std::string*>(t.v) = std::get<std::string>(fields.values[i]);
        ++i;
      }
      return;
    }
    show_line(fields.message);
  }
}

// One typed line, edited on the screen itself: characters echo at the cursor,
// Backspace erases the last one, Return ends the line.
std::string Console::read_line() {
  constexpr size_t longest_line = 255;
  bool was_shown = screen_.cursor_shown;
  screen_.cursor_shown = true;
  std::string typed;
  flush_printer();
  for (;;) {
    front_.frame(screen_);
    Key key = front_.read_key(screen_);
    switch (key.kind) {
      case Key::character: {
        if (typed.size() >= longest_line) break;
        std::uint8_t ch = key.ch;
        if ((keyboard_status_ & caps_lock_bit) && ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
        screen_.put(ch);
        typed.push_back(static_cast<char>(ch));
        break;
      }
      case Key::backspace:
        if (typed.empty()) break;
        typed.pop_back();
        screen_.back();
        screen_.erase(screen_.row, screen_.column);
        break;
      case Key::enter:
        screen_.newline();
        screen_.cursor_shown = was_shown;
        front_.line_done(screen_, typed);
        return typed;
      case Key::ctrl_d:
        if (!typed.empty()) break;
        [[fallthrough]];
      case Key::end_of_input:
        screen_.cursor_shown = was_shown;
        front_.frame(screen_);
        throw ProgramExit{ProgramExit::input_closed, ""};
      case Key::interrupt:
        screen_.cursor_shown = was_shown;
        front_.frame(screen_);
        throw ProgramExit{ProgramExit::interrupted, ""};
    }
  }
}

void Console::switch_program(std::string_view name) {
  std::string target(name);
  if (!front_.program_exists(target)) {
    show_line(upper_text("THE PROGRAM " + target + " IS NOT INSTALLED. PRESS RETURN FOR THE MENU"));
    read_line();
    target = "VOLAN";
    if (!front_.program_exists(target)) end_program();
  }
  flush_printer();
  front_.before_switch(screen_);
  throw ProgramExit{ProgramExit::switched, target};
}

void Console::end_program() {
  flush_printer();
  front_.frame(screen_);
  throw ProgramExit{ProgramExit::ended, ""};
}

std::uint8_t Console::peek_byte(int segment, int offset) const {
  long linear = static_cast<long>(segment) * 16 + offset;
  if (linear == keyboard_status_linear) return keyboard_status_;
  long at = linear - color_memory_linear;
  if (at >= 0 && at < memory_size) return screen_.memory[at];
  return 0;
}

void Console::poke_byte(int segment, int offset, std::uint8_t value) {
  long linear = static_cast<long>(segment) * 16 + offset;
  if (linear == keyboard_status_linear) keyboard_status_ = value;
  long at = linear - color_memory_linear;
  if (at >= 0 && at < memory_size) screen_.memory[at] = value;
}

// The mode-control register: bit 0 selects 80 columns, bit 5 blinking.
void Console::port_write(int port, std::uint8_t value) {
  if (port != mode_control_port) return;
  screen_.set_width(value & 0x01 ? 80 : 40);
  screen_.blinking = value & 0x20;
}

namespace {

std::string reason(int error) { return upper_text(std::strerror(error)); }

}  // namespace

ImageResult Console::save_screen_image(std::string_view file_name, int segment, int offset,
                                       int length) {
  std::string name(file_name);
  if (name.empty()) return {false, "PLEASE GIVE THE FILE A NAME"};
  long start = static_cast<long>(segment) * 16 + offset - color_memory_linear;
  if (start < 0 || length < 0 || start + length > memory_size)
    return {false, "ONLY THE COLOUR TEXT MEMORY CAN BE SAVED"};
  std::string_view cells(reinterpret_cast<const char*>(screen_.memory.data()) + start, length);
  if (int error = os::save_file(name, format_screen_image(segment, offset, cells)))
    return {false, "CANNOT SAVE " + name + ": " + reason(error)};
  return {};
}

ImageResult Console::load_screen_image(std::string_view file_name, int segment, int offset) {
  std::string name(file_name);
  if (name.empty()) return {false, "PLEASE TYPE THE NAME OF A SAVED DESIGN"};
  os::Fd fd(open(name.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return {false, "CANNOT OPEN " + name + ": " + reason(errno)};
  struct stat st {};
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
    return {false, name + " IS NOT A SAVED DESIGN"};
  // Read no more than a header and a full memory, whatever the file holds.
  std::string bytes;
  if (int error = os::read_up_to(fd.get(), image_file_limit, bytes))
    return {false, "CANNOT READ " + name + ": " + reason(error)};
  fd.close();
  ParsedImage image = parse_screen_image(bytes);
  switch (image.fault) {
    case ImageFault::not_an_image:
      return {false, name + " IS NOT A SAVED DESIGN"};
    case ImageFault::too_large:
      return {false, name + " IS TOO LARGE FOR THE SCREEN MEMORY"};
    case ImageFault::cut_short:
      return {false, name + " IS INCOMPLETE (THE FILE IS CUT SHORT)"};
    case ImageFault::none:
      break;
  }
  long start = static_cast<long>(segment) * 16 + offset - color_memory_linear;
  if (start < 0 || start + image.header.length > memory_size)
    return {false, "A DESIGN CAN ONLY BE LOADED INTO THE COLOUR TEXT MEMORY"};
  std::memcpy(screen_.memory.data() + start, image.data.data(), image.data.size());
  return {};
}

}  // namespace volan

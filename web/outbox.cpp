#include "web/outbox.h"

namespace volan::web {

std::string bell_message(std::uint32_t count) {
  std::string m = "B";
  for (int shift = 24; shift >= 0; shift -= 8) m += static_cast<char>((count >> shift) & 0xFF);
  return m;
}

std::optional<std::uint32_t> bell_count(std::string_view message) {
  if (message.size() != 5 || message[0] != 'B') return std::nullopt;
  std::uint32_t count = 0;
  for (std::size_t i = 1; i < 5; ++i) count = count << 8 | static_cast<unsigned char>(message[i]);
  return count;
}

Outbox::Slot* Outbox::find(Kind kind) {
  for (Slot& s : slots_)
    if (s.kind == kind) return &s;
  return nullptr;
}

const Outbox::Slot* Outbox::find(Kind kind) const {
  for (const Slot& s : slots_)
    if (s.kind == kind) return &s;
  return nullptr;
}

bool Outbox::text(std::string message) {
  if (texts_ >= most_texts) return false;
  ++texts_;
  slots_.push_back({Kind::text, std::move(message)});
  return true;
}

void Outbox::screen(std::string message) {
  if (Slot* s = find(Kind::screen))
    s->bytes = std::move(message);
  else
    slots_.push_back({Kind::screen, std::move(message)});
}

void Outbox::offer(std::string message) {
  if (Slot* s = find(Kind::offer))
    s->bytes = std::move(message);
  else
    slots_.push_back({Kind::offer, std::move(message)});
}

void Outbox::bell() {
  if (Slot* s = find(Kind::bell)) {
    if (s->bells < UINT32_MAX) ++s->bells;
  } else {
    slots_.push_back({Kind::bell, "", 1});
  }
}

std::optional<Outbox::Message> Outbox::next() {
  if (slots_.empty()) return std::nullopt;
  Slot s = std::move(slots_.front());
  slots_.erase(slots_.begin());
  if (s.kind == Kind::text) --texts_;
  if (s.kind == Kind::bell) return Message{false, bell_message(s.bells)};
  return Message{s.kind == Kind::text, std::move(s.bytes)};
}

}  // namespace volan::web

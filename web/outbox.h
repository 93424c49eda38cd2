// What waits to be sent to a page, bounded however slowly the page reads:
// its text messages in order (a few in a page's life), only the newest
// screen (a page needs no other), and the bells as a count carried by one
// message. Each message taken out is the caller's, to keep until written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace volan::web {

// The bell message to a page: 'B' and how many bells rang (four bytes, the
// highest first).
std::string bell_message(std::uint32_t count);
// The count of a bell message; nullopt for any other message.
std::optional<std::uint32_t> bell_count(std::string_view message);

class Outbox {
 public:
  // Texts waiting beyond this: the page reads nothing, and is let go.
  static constexpr std::size_t most_texts = 16;

  struct Message {
    bool text = false;
    std::string bytes;
  };
  // False when the text is not taken (most_texts are waiting).
  bool text(std::string message);
  // The newest screen waits in place of one waiting already.
  void screen(std::string message);
  bool screen_waiting() const { return find(Kind::screen) != nullptr; }
  // The keys offered: the newest in place of those waiting.
  void offer(std::string message);
  void bell();
  bool empty() const { return slots_.empty(); }
  std::size_t waiting() const { return slots_.size(); }
  // The next message, taken out; nullopt when none waits.
  std::optional<Message> next();

 private:
  enum class Kind { text, screen, bell, offer };
  struct Slot {
    Kind kind;
    std::string bytes;
    std::uint32_t bells = 0;
  };
  Slot* find(Kind kind);
  const Slot* find(Kind kind) const;

  // At most most_texts texts, one screen, one offer and one bell count: each message's
  // cost is bounded, however long the page has not read.
  std::vector<Slot> slots_;
  std::size_t texts_ = 0;
};

}  // namespace volan::web

// Every loom's driver fed any bytes, with lifts, directions and reminders
// between them. Whatever the loom sends: nothing crashes, junk is counted
// and never more than was sent, what is sent stays bounded, texts are one
// line in capitals; and the bytes fed one at a time give the same events
// and the same bytes to the loom as fed in the pieces they came in.
#include <cstddef>
#include <cstdint>

#include "fuzz/check.h"
#include "loom/driver.h"

using namespace volan;
using volan::loom::Event;

namespace {

struct Run {
  std::vector<Event> events;  // junk left out, counted instead
  long junk = 0;
  std::string sent;
};

void take(Run& run, const std::vector<Event>& events) {
  for (const auto& e : events) {
    if (e.type == Event::junk) {
      FUZZ_CHECK(e.count > 0);
      run.junk += e.count;
      continue;
    }
    FUZZ_CHECK(e.text.size() <= 256);
    for (char c : e.text) FUZZ_CHECK(!(c >= 'a' && c <= 'z') && c != '\n' && c != '\r');
    run.events.push_back(e);
  }
}

void send(Run& run, const std::string& bytes) {
  FUZZ_CHECK(bytes.size() <= 4096);
  run.sent += bytes;
}

Run drive(const loom::Config& config, std::string_view ops, bool bytewise, long& fed) {
  auto d = loom::make_driver(config);
  Run run;
  send(run, d->start());
  fuzz::Input in{reinterpret_cast<const std::uint8_t*>(ops.data()), ops.size()};
  fed = 0;
  while (in.more()) {
    int op = in.byte();
    if (op < 200) {
      std::string piece;
      for (int n = op % 24 + 1; n > 0 && in.more(); --n)
        piece.push_back(static_cast<char>(in.byte()));
      fed += static_cast<long>(piece.size());
      if (bytewise) {
        for (char c : piece) {
          take(run, d->feed(std::string_view(&c, 1)));
          send(run, d->pending_output());
        }
      } else {
        take(run, d->feed(piece));
        send(run, d->pending_output());
      }
    } else if (op < 240) {
      std::vector<bool> lift(static_cast<std::size_t>(in.byte() % 41));
      for (std::size_t i = 0; i < lift.size(); ++i) lift[i] = (in.byte() & 1) != 0;
      send(run, d->set_lift(lift));
    } else if (op < 248) {
      send(run, d->set_direction(op % 2 == 0));
    } else {
      send(run, d->quiet());
    }
    FUZZ_CHECK(d->harnesses() >= 0 && d->harnesses() <= 64);
  }
  send(run, d->stop());
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  loom::Config config;
  config.kind = loom::all_kinds[data[0] % std::size(loom::all_kinds)];
  config.harnesses = data[1] % 41;
  config.negative = (data[2] & 1) != 0;
  std::string_view ops = fuzz::as_text(data + 3, size - 3);
  long fed = 0, fed_again = 0;
  Run whole = drive(config, ops, false, fed);
  Run bytewise = drive(config, ops, true, fed_again);
  FUZZ_CHECK(whole.junk <= fed);
  FUZZ_CHECK(whole.junk == bytewise.junk);
  FUZZ_CHECK(whole.events == bytewise.events);
  FUZZ_CHECK(whole.sent == bytewise.sent);
  return 0;
}

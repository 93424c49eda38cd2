#include "editor/floats.h"

namespace volan::editor {

struct FloatCounter::State {
  draft::Draft draft;
};

Floats longest_floats(const draft::Draft&) { return {}; }

FloatCounter::FloatCounter() = default;
FloatCounter::~FloatCounter() = default;
FloatCounter::FloatCounter(FloatCounter&&) noexcept = default;
FloatCounter& FloatCounter::operator=(FloatCounter&&) noexcept = default;
FloatCounter::FloatCounter(const draft::Draft&) {}
void FloatCounter::set_thread(int, draft::Mask) {}
void FloatCounter::set_shed(int, draft::Mask) {}
Floats FloatCounter::floats() const { return {}; }

}  // namespace volan::editor

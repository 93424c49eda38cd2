#include "editor/model.h"

namespace volan::editor {

struct Model::Impl {};

std::optional<Axis> axis_of(Grid grid) {
  switch (grid) {
    case Grid::threading:
    case Grid::warp_colours:
      return Axis::threads;
    case Grid::treadling:
    case Grid::weft_colours:
      return Axis::picks;
    case Grid::tieup:
      break;
  }
  return std::nullopt;
}

Model::Model(draft::Draft draft, std::span<const draft::Rgb> display)
    : draft_(std::move(draft)),
      colours_(display.begin(), display.end()),
      impl_(std::make_unique<Impl>()) {}
Model::~Model() = default;

std::optional<Range> Model::range() const { return std::nullopt; }
Outcome Model::apply(const Operation&) { return {}; }
bool Model::can_undo() const { return false; }
bool Model::can_redo() const { return false; }
Damage Model::take_damage() { return {}; }
Floats Model::floats() const { return {}; }
bool Model::floats_too_long() const { return false; }
bool Model::modified() const { return false; }
void Model::mark_saved() {}

draft::Draft new_draft(int, int, int, int) { return {}; }

}  // namespace volan::editor

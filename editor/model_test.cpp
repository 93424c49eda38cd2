#include "editor/model.h"

#include <gtest/gtest.h>

namespace volan::editor {
namespace {

TEST(EditorModel, Builds) { SUCCEED(); }

}  // namespace
}  // namespace volan::editor

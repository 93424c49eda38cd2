// The blender's answers: whole numbers as a weaver types them.
#pragma once

#include <string_view>

namespace volan::blender {

// A whole number from 1 to `highest`, or 0.
int whole_from_1(float value, int highest);
// A typed line that is one whole number from 1 to `highest`, read as every
// number field of the suite ("12", " 12 ", "12.0", "1E3"), or 0.
int whole_typed(std::string_view typed, int highest);

}  // namespace volan::blender

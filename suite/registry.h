// Every program of the suite, by name, with the function that runs it. The
// in-process tests, the dialogue fuzz target and its seeds take their list of
// programs from here; adding a program is its folder and one line in the
// table (registry.cpp).
#pragma once

#include <span>
#include <string_view>

#include "console/console.h"

namespace volan::suite {

struct ProgramEntry {
  std::string_view name;  // the executable's name, as switch_program takes it
  void (*run)(Console&);
};

std::span<const ProgramEntry> programs();
// The program of that name, or null.
const ProgramEntry* find_program(std::string_view name);

}  // namespace volan::suite

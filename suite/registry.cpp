#include "suite/registry.h"

#include "analysis/trevalst.h"
#include "analysis/trevans.h"
#include "blender/blender.h"
#include "drawdown/dalwick.h"
#include "estimate/yarncalc.h"
#include "fabric/tarke.h"
#include "lesson/ddlesson.h"
#include "letterdraft/letterdr.h"
#include "menu/volan.h"
#include "twoshuttle/duoshow.h"
#include "twoshuttle/duoweft.h"

namespace volan::suite {

namespace {

// The dialogue fuzz target picks a program by its place here, and its seeds
// (fuzz/make_seeds.py reads this table) say which: add a program at the end.
// One line per program.
// clang-format off
constexpr ProgramEntry table[] = {
    {"VOLAN", menu::run_volan},
    {"YARNCALC", estimate::run_yarncalc},
    {"WEAVE", estimate::run_weave},
    {"TREVANS", analysis::run_trevans},
    {"TREVALST", analysis::run_trevalst},
    {"DUOWEFT", twoshuttle::run_duoweft},
    {"DUOSHOW", twoshuttle::run_duoshow},
    {"LETTERDR", letterdraft::run_letterdr},
    {"TARKE", fabric::run_tarke},
    {"DDLESSON", lesson::run_ddlesson},
    {"DALWICK", drawdown::run_dalwick},
    {"BLENDER", blender::run_blender},
};
// clang-format on

}  // namespace

std::span<const ProgramEntry> programs() { return table; }

const ProgramEntry* find_program(std::string_view name) {
  for (const ProgramEntry& p : table)
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace volan::suite

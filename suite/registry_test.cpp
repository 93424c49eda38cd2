#include "suite/registry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/testing/scripted.h"
#include "suite/declared_programs.h"
#include "suite/suite.h"

namespace volan::suite {
namespace {

std::set<std::string> registered() {
  std::set<std::string> names;
  for (const ProgramEntry& p : programs()) names.insert(std::string(p.name));
  return names;
}

// Every executable the build makes is in the table, and nothing else is.
TEST(Registry, ListsEveryDeclaredProgramOnce) {
  std::set<std::string> declared;
  for (const char* name : declared_programs)
    if (name) declared.insert(name);
  EXPECT_EQ(registered(), declared);
  EXPECT_EQ(registered().size(), programs().size());
}

TEST(Registry, FindsByName) {
  ASSERT_NE(find_program("TARKE"), nullptr);
  EXPECT_EQ(find_program("TARKE")->name, "TARKE");
  EXPECT_EQ(find_program("WEAVING"), nullptr);
  EXPECT_EQ(find_program("tarke"), nullptr);
}

// The menu reaches every program of the table but itself; a choice whose
// program is not in the table says it is not installed.
TEST(Registry, TheMenuOffersEveryProgram) {
  std::set<std::string> reached;
  for (int choice = 1; choice <= 11; ++choice) {
    ScriptRun run = run_script(find_program(menu_program)->run, {std::to_string(choice), ""});
    ASSERT_EQ(run.exit.kind, ProgramExit::switched) << choice;
    if (run.exit.program == menu_program) {
      EXPECT_NE(run.rows()[20].find("IS NOT INSTALLED"), std::string::npos) << choice;
    } else {
      EXPECT_NE(find_program(run.exit.program), nullptr) << run.exit.program;
      reached.insert(run.exit.program);
    }
  }
  std::set<std::string> expected = registered();
  expected.erase(menu_program);
  EXPECT_EQ(reached, expected);
}

}  // namespace
}  // namespace volan::suite

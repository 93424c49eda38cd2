#include "editor/blocks.h"

#include <variant>

#include "draft/blocks.h"

namespace volan::editor {

namespace {

// " 2  SUMMER AND WINTER     6 BLOCKS ON 8 HARNESSES, AT MOST 62"
std::string list_line(int number, const draft::StructureInfo& in) {
  std::string line = (number < 10 ? " " : "") + std::to_string(number) + "  " + in.name;
  line.resize(26, ' ');
  int on_eight = 0;
  for (int b = 1; b <= draft::max_harnesses; ++b) {
    int h = draft::harnesses_for(in.structure, b);
    if (h && h <= 8) on_eight = b;
  }
  int most = draft::most_blocks(in.structure);
  // (M'S AND O'S weaves its 2 blocks on 4: it says so, not 8.)
  line += std::to_string(on_eight) + " BLOCKS ON " +
          std::to_string(draft::harnesses_for(in.structure, on_eight)) + " HARNESSES";
  if (most > on_eight) line += ", AT MOST " + std::to_string(most);
  return line;
}

std::string counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

BlockResult ask_blocks(const BlockQuestions& q, const draft::Draft& d, const std::string& name) {
  // The profile is read first: a draft that is none is refused before any question.
  auto profile = draft::read_profile(d);
  if (const std::string* refusal = std::get_if<std::string>(&profile)) return {{}, *refusal};
  const int blocks = std::get<draft::Profile>(profile).blocks;

  const std::vector<draft::StructureInfo>& list = draft::structures();
  std::vector<std::string> lines = {
      "BLOCK DRAFTING: THIS DRAFT AS A PROFILE OF " + counted(blocks, "BLOCK", "BLOCKS") +
          ", HARNESS 1 BLOCK A,",
      "EACH TREADLE A BLOCK TREADLE (TIED: PATTERN), A UNIT FOR EACH SQUARE.", ""};
  for (std::size_t i = 0; i < list.size(); ++i)
    lines.push_back(list_line(static_cast<int>(i + 1), list[i]));
  q.show(lines);

  std::optional<int> number = q.number("STRUCTURE", 1, static_cast<int>(list.size()), false);
  if (!number) return {{}, "NO BLOCKS"};
  const draft::StructureInfo& in = list[*number - 1];
  draft::BlockChoice c;
  c.structure = in.structure;
  // What the structure cannot weave is said before anything more is asked.
  if (draft::harnesses_for(in.structure, blocks) == 0) {
    auto refused = draft::substitute(d, c, name);
    if (const std::string* refusal = std::get_if<std::string>(&refused)) return {{}, *refusal};
  }
  c.units = q.number("UNITS IN A PROFILE SQUARE (1 TO 100, RETURN: 1)", 1, draft::max_units, false)
                .value_or(1);
  if (!in.unit_threads)
    c.unit_threads = q.number("THREADS IN A UNIT (AN EVEN NUMBER, 2 TO 20, RETURN: 4)", 2,
                              draft::max_unit_threads, true)
                         .value_or(4);
  if (in.lifts_asked)
    c.pattern_lifts =
        q.number("HARNESSES OF 4 A PATTERN PICK LIFTS (1 TO 3, RETURN: 3 FOR 3/1)", 1, 3, false)
            .value_or(3);
  if (in.pairs_asked) c.pairs = q.yes("WOVEN IN PAIRS, RATHER THAN SINGLES (Y/N)");
  if (in.tabby_asked) c.tabby = q.yes("TABBY BETWEEN THE PATTERN PICKS (Y/N)");

  auto made = draft::substitute(d, c, name);
  if (const std::string* refusal = std::get_if<std::string>(&made)) return {{}, *refusal};
  draft::Draft out = std::move(std::get<draft::Draft>(made));
  std::string said =
      std::string(in.name) + ": " + counted(out.harnesses, "HARNESS", "HARNESSES") +
      (out.liftplan() ? ", A LIFTPLAN" : " AND " + counted(out.treadles, "TREADLE", "TREADLES")) +
      "; U GIVES THE PROFILE BACK";
  return {std::move(out), said};
}

BlockResult profile_back(const draft::Draft& d) {
  auto read = draft::read_back(d);
  if (const std::string* refusal = std::get_if<std::string>(&read)) return {{}, *refusal};
  draft::ProfileRead r = std::move(std::get<draft::ProfileRead>(read));
  std::string said = "THE PROFILE OF THIS " + std::string(draft::info(r.choice.structure).name) +
                     ", " + counted(r.choice.units, "UNIT", "UNITS") +
                     (draft::info(r.choice.structure).unit_threads
                          ? ""
                          : " OF " + std::to_string(r.choice.unit_threads) + " THREADS") +
                     " A SQUARE";
  return {std::move(r.profile), said};
}

}  // namespace volan::editor

#include "suite/drafts.h"

#include <ctime>

#include "draft/wif.h"

namespace volan::suite {

std::string beyond_limits(int harnesses, int treadles, int threads, int picks) {
  auto more_than = [](int most, const char* what) {
    return "MORE THAN " + std::to_string(most) + " " + what;
  };
  if (harnesses > draft::max_harnesses) return more_than(draft::max_harnesses, "HARNESSES");
  if (treadles > draft::max_treadles) return more_than(draft::max_treadles, "TREADLES");
  if (threads > draft::max_threads) return more_than(draft::max_threads, "WARP THREADS");
  if (picks > draft::max_picks) return more_than(draft::max_picks, "PICKS");
  return {};
}

void keep_draft(Console& con, const draft::Draft& draft) {
  std::time_t now = std::time(nullptr);
  std::tm when{};
  localtime_r(&now, &when);
  char date[64];
  std::strftime(date, sizeof date, "Written %Y-%m-%d %H:%M:%S", &when);
  con.keep_draft(draft.program, draft::format_wif(draft, date));
}

void keep_draft(Console& con, const RunDraft& run) {
  if (run.draft)
    keep_draft(con, *run.draft);
  else if (!run.beyond.empty())
    con.cannot_keep_draft(run.beyond);
}

}  // namespace volan::suite

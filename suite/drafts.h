// The drafts the programs derive, on their way to the weaver's drafts
// folder as WIF files. A program converts its result into the suite's draft
// model beside its dialogue and hands it here when the draft is complete.
#pragma once

#include <optional>
#include <string>

#include "console/console.h"
#include "draft/draft.h"

namespace volan::suite {

// What a run gives the drafts folder: its draft; or, for a draft beyond
// what a file holds, why not; or nothing at all, for a run that derived none
// (an empty pattern).
struct RunDraft {
  std::optional<draft::Draft> draft{};
  std::string beyond{};  // when there is no draft: what a file could not hold, or ""
};

// What of a draft of these sizes passes the limits of the suite's files
// ("MORE THAN 64 HARNESSES"), or "" when it fits.
std::string beyond_limits(int harnesses, int treadles, int threads, int picks);

// Writes the draft as a new WIF file where the weaver keeps drafts, with
// the moment it was written in a comment; see Console::keep_draft.
void keep_draft(Console& con, const draft::Draft& draft);
void keep_draft(Console& con, const RunDraft& run);

}  // namespace volan::suite

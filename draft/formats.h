// Reading a draft from any file a weaver has: WIF, or the native files of
// Fiberworks (.dtx, text) and WeavePoint (.wpo, binary), told apart by
// their bytes, not by the file's name. Each reader takes hostile input, with
// the WIF reader's limits, warnings and one-line refusals.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "draft/wif.h"

namespace volan::draft {

// The densest .dtx within the limits (10,000 picks each pressing 64
// treadles, "1, 2, ... 64") is under 3 MB; one is read up to WIF's limit.
inline constexpr std::size_t max_dtx_bytes = max_wif_bytes;
// A .wpo's lists are at most 65,535 entries; with the unread data after the
// colour table, a sound file is well under this.
inline constexpr std::size_t max_wpo_bytes = 4 << 20;
// The largest file read, of any of the three.
inline constexpr std::size_t max_draft_bytes =
    std::max({max_wif_bytes, max_dtx_bytes, max_wpo_bytes});

enum class Format { wif, dtx, wpo };
// Which reader takes the bytes, not the name: a first byte 123 is a .wpo;
// text whose first line that is not blank begins with "@@" (after any
// byte-order mark and blanks) a .dtx; anything else WIF.
Format format_of(std::string_view bytes);
// The draft, read by the reader format_of chooses.
ReadResult parse_draft(std::string_view bytes);
// Reads a regular file without blocking on anything else; refusals name no
// file (describe() adds it).
ReadResult read_draft_file(const std::string& path);

// The readers on their own. A .wpo refusal's reason begins with the byte,
// from 0: "BYTE 30: HARNESS 65 IS BEYOND THE LIMIT OF 64 HARNESSES".
ReadResult parse_dtx(std::string_view text);
ReadResult parse_wpo(std::string_view bytes);

}  // namespace volan::draft

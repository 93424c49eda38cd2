// WIF 1.1 (Weaving Information File) reading and writing for the draft model.
// The writer writes the strict form loom interfaces take; the reader takes
// what weaving programs write, and refuses anything else with one line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "draft/draft.h"

namespace volan::draft {

// The largest file read is the largest a draft within the limits makes (see
// wif_text.h) with room for 4 MB of text and other programs' sections: every
// file the writer writes of such a draft is read back.
inline constexpr std::size_t max_wif_bytes = 10 << 20;
inline constexpr std::size_t max_kept_bytes = 4 << 20;
// A line of a section the reader reads (text, notes and sections kept as
// they came take lines of any length).
inline constexpr std::size_t max_wif_line = 4096;

// The colours of a draft that has none, in the files written and in the
// drafts read from files that name none: a white warp and a blue weft (the
// display's colour 1), so the pattern shows.
inline constexpr Rgb default_warp_colour{255, 255, 255};
inline constexpr Rgb default_weft_colour{0, 0, 170};

// The draft's distinct colours in order of first use, the warp from thread
// 1, then the weft from pick 1 (a side with no threads gives its default
// colour): the colour table the writer numbers for a draft that keeps none.
std::vector<Rgb> colours_in_order_of_use(const Draft& draft);

// Why a file was refused: where (a line from 1, 0 for the file as a whole;
// the section, empty outside one) and what, in capitals.
struct Refusal {
  int line = 0;
  std::string section;
  std::string reason;
};
// "FILE: LINE 12 [THREADING]: HARNESS -1 IS NOT A HARNESS NUMBER"
std::string describe(const Refusal& refusal, std::string_view file_name);

struct ReadResult {
  std::optional<Draft> draft;  // set when read
  Refusal refusal;             // when not
  // What a file read lacks or held amiss, one line each in capitals
  // ("THE FILE HAS NO TREADLING"), for the user to be told.
  std::vector<std::string> warnings;
};

// The draft's title and program come back in UTF-8: a file's text that is not
// UTF-8 is read as the Windows code page (1252) older programs saved it in.
ReadResult parse_wif(std::string_view text);
// Reads a regular file without blocking on anything else; refusals name no
// file (describe() adds it).
ReadResult read_wif_file(const std::string& path);

// The file's text; `date` goes in a ";" comment (empty: none).
std::string format_wif(const Draft& draft, std::string_view date = {});

struct WriteResult {
  bool ok = true;
  std::string reason;  // in capitals, when not ok
};
// A file's text that would be refused for its size (a draft whose text and
// kept sections pass max_kept_bytes) is not ok, with the reason.
WriteResult check_wif(std::string_view text);
// Written whole to a temporary file beside it, then put in place, unless
// check_wif refuses it. An existing file is replaced only when `replace` is
// set.
WriteResult save_wif(const Draft& draft, const std::string& path, bool replace = false);

}  // namespace volan::draft

// A printer stream as a PDF, as it came off the paper of the time: 80
// columns at 10 characters per inch, 6 lines per inch (or the spacing the
// stream sets: ESC 0 8 lines per inch, ESC 3 n n/216 inch), 10 inches of
// lines a page, 60 at 6 lines per inch (on
// A4, 97% as large, so the columns keep clear of the edges), in a monospace
// font whose bold face shows emphasised and double-strike print.
// The text is real text: a PDF reader can select and search it.
#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace volan::tools {

enum class PaperSize { letter, a4 };

inline constexpr int page_columns = 80;
inline constexpr int page_lines = 60;
// A stream of more pages is refused: a few bytes of form feeds would
// otherwise make a PDF of gigabytes. The suite's longest printout has far fewer.
inline constexpr int most_pages = 10000;

struct PrintResult {
  bool ok = false;
  std::string error;  // why not, when not ok
  int pages = 0;
  long other_escapes = 0;   // printer commands that printed nothing
  bool bad_output = false;  // the error is the PDF's, not the stream's
};

// Reads the stream to its end and writes the PDF to `out` as it goes.
PrintResult print_pdf(std::istream& in, std::ostream& out, PaperSize paper);

}  // namespace volan::tools

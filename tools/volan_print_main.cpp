// volan-print: a printer stream as a PDF.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "tools/cli.h"
#include "tools/files.h"
#include "tools/fonts.h"
#include "tools/pdf.h"

using namespace volan::tools;

// Checks both ends of the conversion before any page is made, then has print_pdf read the stream
// and write the PDF either to standard output or to an OutputFile that is committed only on
// success. The outcome comes back in one PrintResult, whose bad_output flag decides whether a
// failure is reported against the output or the input.
int main(int argc, char** argv) {
  ClosedStreams closed = open_standard_streams();
  const std::string tool = "volan-print";
  CLI::App app{
      "Reads a printer stream (the file VOLAN_PRINTER names, or standard input) and writes it\n"
      "as a PDF: 80 columns at 10 characters per inch, 6 lines per inch, 60 lines a page,\n"
      "emphasised and double-strike print in bold; at most 10000 pages.",
      tool};
  std::string input = "-";
  std::string output;
  std::string paper = "letter";
  app.add_option("FILE", input, "The printer stream; - is standard input")->capture_default_str();
  app.add_option("-o,--output", output, "The PDF to write; - is standard output [default: -]");
  app.add_option("--paper", paper, "The paper size (on a4 the text is 97% as large, to fit)")
      ->check(CLI::IsMember({"letter", "a4"}))
      ->capture_default_str();
  app.set_version_flag("--version", tool + " " VOLAN_VERSION);
  app.footer(
      "Example, printing straight from the suite:\n"
      "  VOLAN_PRINTER='|volan-print | lp' volan\n"
      "  VOLAN_PRINTER='|volan-print -o worksheet.pdf' volan");
  if (int status = parse(app, argc, argv); status >= 0) return status;

  // From here on an empty name stands for standard output, the same state as when -o is left out.
  if (output == "-") output.clear();  // standard output
  bool from_stdin = input == "-";
  std::string name = from_stdin ? "standard input" : input;
  if (!output.empty() && (from_stdin ? same_file(STDIN_FILENO, output) : same_file(input, output)))
    return fail(tool, output, "is the input file", bad_usage);
  // Standard output opened on the input (1<>, >>) would write over the
  // stream being read, or after it, to be read back as more of it.
  if (output.empty() &&
      (from_stdin ? same_file(STDIN_FILENO, STDOUT_FILENO) : same_file(STDOUT_FILENO, input)))
    return fail(tool, "standard output", "is the input file", bad_usage);
  // This relies on what open_standard_streams reported at the start, before anything else was
  // opened.
  if (from_stdin && closed.in) return fail(tool, name, "is closed", bad_input);
  // A folder as standard input reads as empty: a blank PDF and success.
  if (struct stat st; from_stdin && fstat(STDIN_FILENO, &st) == 0 && S_ISDIR(st.st_mode))
    return fail(tool, name, std::strerror(EISDIR), bad_input);
  if (output.empty() && closed.out) return fail(tool, "standard output", "is closed", bad_input);
  if (output.empty() && isatty(STDOUT_FILENO))
    return fail(tool, "standard output", "is a terminal; name a PDF with -o", bad_usage);

  std::ifstream file;
  std::string error;
  if (!from_stdin && !open_input(input, file, error)) return fail(tool, name, error, bad_input);
  std::istream& in = from_stdin ? std::cin : file;
  PaperSize size = paper == "a4" ? PaperSize::a4 : PaperSize::letter;

  PrintResult result;
  // The destructor calls release_fonts on every return below, failures included, and after the
  // OutputFile of the inner block is gone.
  struct Release {
    ~Release() { release_fonts(); }
  } release;
  if (output.empty()) {
    result = print_pdf(in, std::cout, size);
    // Buffered bytes may fail only when flushed, so the stream is tested after this. A failure
    // found here replaces a good result and sets bad_output, which makes the next check name
    // standard output.
    std::cout.flush();
    if (result.ok && !std::cout) result = {false, "the PDF cannot be written", 0, 0, true};
    if (result.bad_output) return fail(tool, "standard output", result.error, bad_input);
  } else {
    OutputFile out;
    if (!out.open(output, error)) return fail(tool, output, error, bad_input);
    result = print_pdf(in, out.stream(), size);
    if (result.bad_output) return fail(tool, output, result.error, bad_input);
    // A result that is not ok skips the commit and falls through to the check below, which names
    // the input.
    if (result.ok && !out.commit(error)) return fail(tool, output, error, bad_input);
  }
  if (!result.ok) return fail(tool, name, result.error, bad_input);
  // Unknown commands only bring a warning; the exit status is still done.
  if (result.other_escapes > 0)
    std::cerr << tool << ": " << name << ": " << result.other_escapes
              << " printer command(s) not known, printed nothing\n";
  return done;
}

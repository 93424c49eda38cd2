// volan-draft: a draft (WIF, .dtx or .wpo) as a picture or pages, its drawdown as
// text, or the draft converted to WIF.
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "draft/formats.h"
#include "draft/wif.h"
#include "tools/cli.h"
#include "tools/draft_picture.h"
#include "tools/files.h"
#include "tools/fonts.h"

using namespace volan;
using namespace volan::tools;

int main(int argc, char** argv) {
  ClosedStreams closed = open_standard_streams();
  const std::string tool = "volan-draft";
  CLI::App app{
      "Draws a draft as weavers draw one: the threading above the drawdown, the tie-up\n"
      "at the top right, the treadling at the right, the drawdown in the threads' colours,\n"
      "thread 1 at the left and pick 1 at the top; a heavier grid line every fourth cell\n"
      "(every eighth on more than eight harnesses or treadles). A draft without colours\n"
      "(a white warp and a blue weft, as one is read) is drawn as its structure. A PDF is\n"
      "set on pages, with the title, the counts and the thread and pick numbers; a PNG or\n"
      "an SVG is one picture. A draft is read from WIF, Fiberworks .dtx or WeavePoint .wpo\n"
      "files, told apart by what they hold; -o NAME.wif converts it to WIF.",
      tool};
  std::string input, output;
  bool text = false;
  bool wif = false;  // the output is the draft as WIF
  app.add_option("FILE", input, "The draft: a WIF, Fiberworks .dtx or WeavePoint .wpo file")
      ->required();
  app.add_option("-o,--output", output,
                 "The picture, a .png, .svg or .pdf file, or a .wif file to convert the draft to "
                 "[default: FILE with .png for .wif, .dtx or .wpo]");
  app.add_flag("--text", text,
               "Write the drawdown to standard output instead: a line per pick, X where the "
               "warp is on top, . where the weft is [default: off]");
  DraftOptions options;
  bool structure = false, colour = false;
  std::string paper = "letter", pick1 = "top";
  auto* structure_flag = app.add_flag(
      "--structure", structure,
      "Draw the drawdown as on paper: black where the warp is on top, white where the weft "
      "is, without the colour strips [default: for a draft without colours]");
  app.add_flag("--colour,--color", colour,
               "Draw the drawdown in the threads' colours, even a draft without colours "
               "[default: for a draft with colours]")
      ->excludes(structure_flag);
  app.add_option("--pick1", pick1,
                 "Where pick 1 is drawn: top, the treadling read downwards, or bottom, the "
                 "treadling read upwards from above the threading [default: top]")
      ->check(CLI::IsMember({"top", "bottom"}));
  auto* paper_option =
      app.add_option("--paper", paper, "The PDF's pages: letter or a4 [default: letter]")
          ->check(CLI::IsMember({"letter", "a4"}));
  auto* fit_option =
      app.add_option(
             "--fit", options.fit,
             "Draw the picture at most this many pixels wide and high, for a thumbnail: the "
             "cells smaller, to one pixel without the grid, and a draft too large for "
             "that drawn as its first threads and picks [default: the whole draft]")
          ->check(CLI::Range(smallest_fit, largest_fit));
  app.set_version_flag("--version", tool + " " VOLAN_VERSION);
  app.footer(
      "Examples:\n"
      "  volan-draft rosepath.wif -o rosepath.png\n"
      "  volan-draft --paper a4 --pick1 bottom rosepath.wif -o rosepath.pdf\n"
      "  volan-draft rosepath.dtx -o rosepath.wif\n"
      "  volan-draft --fit 256 rosepath.wif -o rosepath-small.png\n"
      "  volan-draft --text rosepath.wif");
  if (int status = parse(app, argc, argv); status >= 0) return status;
  if (text && !output.empty())
    return fail(tool, output, "--text writes to standard output, not to a file", bad_usage);
  bool drawing =
      structure || colour || paper_option->count() > 0 || fit_option->count() > 0 || pick1 != "top";
  if (text && drawing)
    return fail(tool, "--text", "writes the drawdown alone; it takes no drawing options",
                bad_usage);
  options.view = structure ? DraftView::structure
                 : colour  ? DraftView::colour
                           : DraftView::automatic;
  options.pick1_bottom = pick1 == "bottom";
  options.paper = paper == "a4" ? PaperSize::a4 : PaperSize::letter;
  options.name = std::filesystem::path(input).filename().string();

  DraftFormat format = DraftFormat::png;
  if (!text) {
    if (output.empty()) {
      bool draft_ending =
          has_ending(input, ".wif") || has_ending(input, ".dtx") || has_ending(input, ".wpo");
      output = (draft_ending ? input.substr(0, input.size() - 4) : input) + ".png";
    }
    if (has_ending(output, ".wif"))
      wif = true;
    else if (has_ending(output, ".svg"))
      format = DraftFormat::svg;
    else if (has_ending(output, ".pdf"))
      format = DraftFormat::pdf;
    else if (!has_ending(output, ".png"))
      return fail(tool, output, "the output must be a .png, .svg, .pdf or .wif file", bad_usage);
    if (wif && drawing)
      return fail(tool, output, "is the draft as WIF; it takes no drawing options", bad_usage);
    if (paper_option->count() > 0 && format != DraftFormat::pdf)
      return fail(tool, output, "--paper is for a PDF; a PNG or an SVG is one picture", bad_usage);
    if (fit_option->count() > 0 && format == DraftFormat::pdf)
      return fail(tool, output, "--fit is for a PNG or an SVG; a PDF is set on pages", bad_usage);
    if (same_file(input, output)) return fail(tool, output, "is the input file", bad_usage);
  } else if (same_file(STDOUT_FILENO, input)) {
    return fail(tool, "standard output", "is the input file", bad_usage);
  }

  draft::ReadResult read = draft::read_draft_file(input);
  if (!read.draft) {
    std::cerr << tool << ": " << draft::describe(read.refusal, input) << "\n";
    return bad_input;
  }
  for (const std::string& warning : read.warnings)
    std::cerr << tool << ": " << input << ": " << warning << "\n";
  if (text) {
    if (closed.out) return fail(tool, "standard output", "is closed", bad_input);
    write_drawdown_text(*read.draft, std::cout);
    std::cout.flush();
    return std::cout ? done : fail(tool, "standard output", "cannot be written", bad_input);
  }
  if (wif)
    return write_output(tool, input, output, [&](std::ostream& out) {
      std::string text = draft::format_wif(*read.draft);
      if (draft::WriteResult fits = draft::check_wif(text); !fits.ok)
        return DraftResult{false, true, fits.reason};
      out << text;
      return DraftResult{static_cast<bool>(out), false, "cannot be written"};
    });
  struct Release {  // what fontconfig keeps, let go of once the PDF is set
    ~Release() { release_fonts(); }
  } release;
  return write_output(tool, input, output, [&](std::ostream& out) {
    return draw_draft(*read.draft, format, options, out);
  });
}

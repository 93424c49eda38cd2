// volan-picture: a saved two-shuttle design as a PNG or SVG picture.
#include <fstream>
#include <iostream>

#include "tools/cli.h"
#include "tools/files.h"
#include "tools/picture.h"

using namespace volan::tools;

// Parses the options, settles the picture's format from the output name, checks that name against
// the input, and only then opens the design and has write_output run make_picture on it. A refusal
// returns at once: bad_usage for a fault in the command line, bad_input when the design cannot be
// opened.
int main(int argc, char** argv) {
  open_standard_streams();
  const std::string tool = "volan-picture";
  CLI::App app{
      "Draws a design saved by DUOWEFT as DUOSHOW shows it: the 25-row screen in the\n"
      "display's sixteen colours, each 40-column cell 16 by 16 pixels (8 by 16 in 80\n"
      "columns), blinking off so the top attribute bit brightens the background.",
      tool};
  std::string input, output;
  PictureOptions options;
  app.add_option("DESIGN", input, "The saved design")->required();
  app.add_option("-o,--output", output, "The picture, a .png or .svg file [default: DESIGN.png]");
  app.add_option("--columns", options.columns, "The screen's width")
      ->check(CLI::IsMember({40, 80}))
      ->capture_default_str();
  app.add_flag("--blink", options.blink,
               "The top attribute bit blinks (its visible phase is drawn) [default: off]");
  app.add_option("--scale", options.scale, "Each pixel drawn N by N, without smoothing")
      ->check(CLI::Range(1, 8))
      ->capture_default_str();
  app.set_version_flag("--version", tool + " " VOLAN_VERSION);
  app.footer(
      "Example:\n"
      "  volan-picture ROSES --scale 2 -o roses.png");
  // A status of 0 or more ends the program here; a negative one lets it go on.
  if (int status = parse(app, argc, argv); status >= 0) return status;

  // Filled in before the ending is looked at, so a design named ROSES becomes ROSES.png and takes
  // the PNG branch.
  if (output.empty()) output = input + ".png";
  PictureFormat format;
  if (has_ending(output, ".png"))
    format = PictureFormat::png;
  else if (has_ending(output, ".svg"))
    format = PictureFormat::svg;
  else
    return fail(tool, output, "the picture must be a .png or .svg file", bad_usage);
  // This has to come before write_output gets the name, or a design could be named as its own
  // picture.
  if (same_file(input, output)) return fail(tool, output, "is the input file", bad_usage);

  std::ifstream in;
  std::string error;
  if (!open_input(input, in, error, true)) return fail(tool, input, error, bad_input);
  return write_output(tool, input, output,
                      [&](std::ostream& out) { return make_picture(in, out, format, options); });
}

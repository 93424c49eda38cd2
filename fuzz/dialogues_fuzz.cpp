// Every program's whole dialogue with any typed lines. The input's first
// byte picks the program of the suite's registry (its low four bits, counted
// round the number of programs) and the
// start (bit 4 Caps Lock on, bit 5 a 40-column screen, bit 6 a printer that
// fails); its lines are the typed lines. Whatever is typed, the program goes
// on until the lines run out and then ends quietly, or leaves through a
// switch or its own end: it never hangs, crashes or stops on a fault.
//
// The designer, the viewer and the drawdown program save and load the files
// named by typed lines:
// they run in a folder of their own, emptied after every input, and a "/" in
// a typed line becomes "_" so no name reaches outside it.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/testing/scripted.h"
#include "fuzz/check.h"
#include "suite/registry.h"

using namespace volan;

namespace {

// The programs that save or load files typed by name.
bool uses_files(std::string_view program) {
  return program == "DUOWEFT" || program == "DUOSHOW" || program == "DALWICK" ||
         program == "BLENDER";
}

std::filesystem::path folder;

void remove_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

void write_file(const char* name, const std::string& bytes) {
  FILE* f = std::fopen(name, "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
    std::abort();
}

// The designs of one input are gone before the next, and the viewer finds
// the same few files every time: a whole design, one row, a file cut short,
// one with a wrong marker and one too large.
void fresh_folder() {
  if (folder.empty()) {
    std::string dir = fuzz::temp_folder("volan-fuzz-dialogues");
    if (dir.empty() || chdir(dir.c_str()) != 0) std::abort();
    folder = dir;
    std::atexit(remove_folder);
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    std::filesystem::remove_all(entry.path());
  auto image = [](int marker, int length, int cells) {
    std::string bytes{static_cast<char>(marker),
                      0x00,
                      static_cast<char>(0xB8),
                      0,
                      0,
                      static_cast<char>(length & 0xFF),
                      static_cast<char>(length >> 8)};
    for (int i = 0; i < cells; ++i) bytes += "\xDB\x1E";
    return bytes;
  };
  write_file("FULL", image(0xFD, 16384, 8192));
  write_file("ROW", image(0xFD, 80, 40));
  write_file("SHORT", image(0xFD, 16384, 100));
  write_file("MARKER", image(0xFE, 16384, 8192));
  write_file("OVERSIZE", image(0xFD, 16385, 8193));
  // Drafts for the drawdown program and the blender: a good one and one cut short.
  const std::string wif =
      "[WIF]\nVersion=1.1\nDate=April 20, 1997\nDevelopers=wif@mhsoft.com\n"
      "[CONTENTS]\nWEAVING=yes\nWARP=yes\nWEFT=yes\nTHREADING=yes\nTIEUP=yes\nTREADLING=yes\n"
      "COLOR PALETTE=yes\nCOLOR TABLE=yes\nWARP COLORS=yes\n"
      "[WEAVING]\nShafts=4\nTreadles=4\nRising Shed=false\n[WARP]\nThreads=120\nColor=1\n"
      "[WEFT]\nThreads=30\nColor=2\n[COLOR PALETTE]\nEntries=2\nRange=0,255\n"
      "[COLOR TABLE]\n1=200,0,0\n2=0,0,200\n[WARP COLORS]\n3=2\n"
      "[THREADING]\n1=1\n2=2\n3=3\n4=4\n100=2\n[TIEUP]\n1=1,2\n2=2,3\n3=3,4\n4=4,1\n"
      "[TREADLING]\n1=1\n2=2\n3=3\n4=4\n25=1,3\n";
  write_file("DRAFT.WIF", wif);
  write_file("CUT.WIF", wif.substr(0, wif.size() / 2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t start = data[0];
  const auto programs = suite::programs();
  const suite::ProgramEntry& program = programs[(start & 15) % programs.size()];
  std::vector<std::string> lines = fuzz::lines_of(fuzz::as_text(data + 1, size - 1), 400);
  // The letter draft of a long name draws its thousands of cells one print
  // statement each, seconds under the sanitizers: letter_draft covers those.
  if (program.name == "LETTERDR")
    for (std::string& line : lines) line.resize(std::min<std::size_t>(line.size(), 40));
  if (uses_files(program.name)) {
    fresh_folder();
    for (std::string& line : lines)
      for (char& c : line)
        if (c == '/') c = '_';
  }

  ScriptOptions options;
  if (start & 16) options.keyboard_status = caps_lock_bit;
  if (start & 32) options.screen.set_width(40);
  options.printer_fails = start & 64;
  ScriptRun run = run_script(program.run, lines, options);

  FUZZ_CHECK(run.exit.kind != ProgramExit::interrupted);
  FUZZ_CHECK(run.lines_read <= lines.size());
  // Only a closed input ends a program that has lines left to read, and it
  // cannot close before they have all been read.
  if (run.exit.kind == ProgramExit::input_closed) FUZZ_CHECK(run.lines_read == lines.size());
  if (run.exit.kind == ProgramExit::switched) {
    FUZZ_CHECK(suite::find_program(run.exit.program) != nullptr);
  }
  const Screen& s = run.screen;
  FUZZ_CHECK(s.width == 40 || s.width == 80);
  FUZZ_CHECK(s.row >= 0 && s.row < screen_rows && s.column >= 0 && s.column < s.width);
  return 0;
}

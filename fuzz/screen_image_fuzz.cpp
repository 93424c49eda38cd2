// Loading a screen image from any file. The input's first byte says where
// the data go (bit 0: an offset from the next two bytes, else 0; bit 1: a
// segment from the two bytes after, else B800); the rest is the file. A file
// is taken exactly when it has the marker, a length that fits the memory and
// that many bytes after the header, and the place fits the memory too; then
// those bytes, and nothing else, change. A refused file changes nothing.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/frontend.h"
#include "fuzz/check.h"
#include "suite/suite.h"

using namespace volan;

namespace {

class QuietFrontEnd : public FrontEnd {
 public:
  void frame(const Screen&) override {}
  Key read_key(const Screen&) override { return {Key::end_of_input}; }
  bool program_exists(std::string_view) override { return true; }
  bool printer_write(std::string_view, std::string&) override { return true; }
};

// One file in a folder of its own, both removed when the run ends.
std::string image_folder;
std::string image_file;

void remove_image() {
  std::remove(image_file.c_str());
  rmdir(image_folder.c_str());
}

const std::string& image_path() {
  if (image_file.empty()) {
    std::string dir = fuzz::temp_folder("volan-fuzz-image");
    if (dir.empty()) std::abort();
    image_folder = dir;
    image_file = image_folder + "/DESIGN";
    std::atexit(remove_image);
  }
  return image_file;
}

int word(const std::uint8_t* p) { return p[0] | p[1] << 8; }

bool same_state(const Screen& a, const Screen& b) {
  return a.width == b.width && a.blinking == b.blinking && a.row == b.row && a.column == b.column &&
         a.pending_wrap == b.pending_wrap && a.cursor_shown == b.cursor_shown &&
         a.attribute == b.attribute && a.scrolls == b.scrolls && a.clears == b.clears;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::uint8_t where = data[0];
  std::size_t at = 1;
  int offset = 0, segment = color_memory_segment;
  if ((where & 1) && size >= at + 2) offset = word(data + at), at += 2;
  if ((where & 2) && size >= at + 2) segment = word(data + at), at += 2;
  const std::uint8_t* file = data + at;
  const std::size_t file_size = size - at;

  FILE* out = std::fopen(image_path().c_str(), "wb");
  FUZZ_CHECK(out != nullptr);
  FUZZ_CHECK(std::fwrite(file, 1, file_size, out) == file_size);
  FUZZ_CHECK(std::fclose(out) == 0);

  // A screen whose every byte is known, with the cursor somewhere inside.
  QuietFrontEnd front;
  Screen start;
  for (int i = 0; i < memory_size; ++i) start.memory[i] = static_cast<std::uint8_t>(i * 7 + 3);
  start.set_cursor(12, 34);
  Console con(front, suite::console_policy(), start, 0);
  ImageResult result = con.load_screen_image(image_path(), segment, offset);

  long place = static_cast<long>(segment) * 16 + offset - 0xB8000L;
  long length = file_size >= 7 ? word(file + 5) : -1;
  bool well_formed = file_size >= 7 && file[0] == 0xFD && length <= memory_size &&
                     file_size >= static_cast<std::size_t>(7 + length);
  bool fits = place >= 0 && place + length <= memory_size;
  FUZZ_CHECK(result.ok == (well_formed && fits));
  FUZZ_CHECK(result.ok == result.message.empty());

  const Screen& now = con.screen();
  FUZZ_CHECK(same_state(now, start));
  std::array<std::uint8_t, memory_size> expected = start.memory;
  if (result.ok) std::memcpy(expected.data() + place, file + 7, length);
  FUZZ_CHECK(std::memcmp(now.memory.data(), expected.data(), memory_size) == 0);
  return 0;
}

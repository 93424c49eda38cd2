// Saving and loading the colour text memory as screen-image files. The
// suite words every refusal (ConsolePolicy::image_refusal).
#include <cerrno>
#include <cstring>

#include "console/console.h"
#include "console/file_names.h"
#include "console/memory_map.h"
#include "console/screen/image.h"
#include "os/posix.h"

namespace volan {

ImageResult Console::refused(ImageProblem problem) const {
  return {false, policy_.image_refusal(problem)};
}

// Refuses before it touches the file: an empty name, a range outside the colour memory, then a
// name leading out of the folder. Refusals carry the name as typed, while the file calls get
// file_system_name(name).
ImageResult Console::save_screen_image(std::string_view file_name, int segment, int offset,
                                       int length) {
  std::string name(file_name);
  if (name.empty()) return refused({ImageProblem::save_unnamed, name});
  // 0xB900:0 gives index 4096, which leaves room for 12288 of the 16384 bytes; one more is
  // refused. A length of 0 passes.
  long start = color_memory_index(segment, offset);
  if (start < 0 || length < 0 || start + length > memory_size)
    return refused({ImageProblem::save_outside_memory, name});
  // EACCES is supplied here; no system call has failed.
  if (leads_out_of_folder(file_system_name(name)))
    return refused({ImageProblem::cannot_save, name, EACCES});
  std::string_view cells(reinterpret_cast<const char*>(screen_.memory.data()) + start, length);
  // Two results have refusals of their own; any other nonzero one goes to the policy as the error
  // number.
  if (int error =
          os::save_file(file_system_name(name), format_screen_image(segment, offset, cells));
      error == os::read_only_file)
    return refused({ImageProblem::save_read_only, name});
  else if (error == os::not_regular_file)
    return refused({ImageProblem::save_not_regular, name});
  else if (error != 0)
    return refused({ImageProblem::cannot_save, name, error});
  return {};
}

// The file is read, parsed and checked before the memory changes, so a refused load leaves the
// screen as it was. The bytes go where the caller asks, whatever address the file's header names;
// the cursor and the width stay.
ImageResult Console::load_screen_image(std::string_view file_name, int segment, int offset) {
  std::string name(file_name);
  if (name.empty()) return refused({ImageProblem::load_unnamed, name});
  if (leads_out_of_folder(file_system_name(name)))
    return refused({ImageProblem::cannot_open, name, EACCES});
  os::Fd fd;
  // A file that is not a regular one counts as no image, rather than as a failure to open.
  if (int error = os::open_regular_file(file_system_name(name), fd); error == os::not_regular_file)
    return refused({ImageProblem::not_an_image, name});
  else if (error != 0)
    return refused({ImageProblem::cannot_open, name, error});
  // Read no more than a header and a full memory, whatever the file holds.
  std::string bytes;
  if (int error = os::read_up_to(fd.get(), image_file_limit, bytes))
    return refused({ImageProblem::cannot_read, name, error});
  fd.close();
  ParsedImage image = parse_screen_image(bytes);
  switch (image.fault) {
    case ImageFault::not_an_image:
      return refused({ImageProblem::not_an_image, name});
    case ImageFault::too_large:
      return refused({ImageProblem::too_large, name});
    case ImageFault::cut_short:
      return refused({ImageProblem::cut_short, name});
    case ImageFault::none:
      break;
  }
  // Checked only now because the length comes from the file's header.
  long start = color_memory_index(segment, offset);
  if (start < 0 || start + image.header.length > memory_size)
    return refused({ImageProblem::load_outside_memory, name});
  std::memcpy(screen_.memory.data() + start, image.data.data(), image.data.size());
  return {};
}

}  // namespace volan

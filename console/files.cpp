// Text files for the programs: reading one of bounded size, and saving one
// whole, so that a failed save leaves an old file as it was. The suite
// words every refusal (ConsolePolicy::file_refusal).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/console.h"
#include "console/file_names.h"
#include "os/posix.h"

namespace volan {

FileResult Console::refused(FileProblem problem) const {
  return {false, policy_.file_refusal(problem), {}};
}

namespace {

// A name the file system would read differently from how it was typed.
bool unsafe_name(const std::string& name) { return name.find('\0') != std::string::npos; }

}  // namespace

FileResult Console::read_text_file(std::string_view file_name, std::size_t max_bytes) {
  std::string name(file_name);
  if (name.empty()) return refused({FileProblem::unnamed, name});
  if (unsafe_name(name)) return refused({FileProblem::bad_name, name});
  if (leads_out_of_folder(file_system_name(name)))
    return refused({FileProblem::cannot_open, name, EACCES});
  // Opened without waiting (a FIFO, a device) and kept only as a regular file.
  os::Fd fd;
  struct stat st {};
  if (int error = os::open_regular_file(file_system_name(name), fd, &st);
      error == os::not_regular_file) {
    return S_ISDIR(st.st_mode) ? refused({FileProblem::cannot_open, name, EISDIR})
                               : refused({FileProblem::not_regular, name});
  } else if (error != 0) {
    return refused({FileProblem::cannot_open, name, error});
  }
  FileProblem too_large{FileProblem::too_large, name, 0, max_bytes};
  if (static_cast<unsigned long long>(st.st_size) > max_bytes) return refused(too_large);
  // One byte more than allowed tells a file that grew since.
  FileResult read;
  if (int error = os::read_up_to(fd.get(), max_bytes + 1, read.text))
    return refused({FileProblem::cannot_read, name, error});
  if (read.text.size() > max_bytes) return refused(too_large);
  return read;
}

bool Console::file_exists(std::string_view file_name) const {
  std::string name(file_name);
  struct stat st {};
  return !name.empty() && !unsafe_name(name) && !leads_out_of_folder(file_system_name(name)) &&
         lstat(file_system_name(name).c_str(), &st) == 0;
}

FileResult Console::save_text_file(std::string_view file_name, std::string_view text,
                                   bool replace) {
  std::string name(file_name);
  if (name.empty()) return refused({FileProblem::unnamed, name});
  if (unsafe_name(name)) return refused({FileProblem::bad_name, name});
  if (leads_out_of_folder(file_system_name(name)))
    return refused({FileProblem::cannot_save, name, EACCES});
  int error = os::save_file(file_system_name(name), text,
                            replace ? os::Existing::replace : os::Existing::refuse);
  if (error == os::read_only_file) return refused({FileProblem::save_read_only, name});
  if (error == os::not_regular_file) return refused({FileProblem::save_not_regular, name});
  if (error != 0) return refused({FileProblem::cannot_save, name, error});
  return {};
}

}  // namespace volan

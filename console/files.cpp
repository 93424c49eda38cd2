// Text files for the programs: reading one of bounded size, and saving one
// whole, so that a failed save leaves an old file as it was. The suite
// words every refusal (ConsolePolicy::file_refusal).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/console.h"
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
  // Looked at before it is opened, since opening a device can do something.
  struct stat st {};
  if (stat(name.c_str(), &st) != 0) return refused({FileProblem::cannot_open, name, errno});
  if (S_ISDIR(st.st_mode)) return refused({FileProblem::cannot_open, name, EISDIR});
  if (!S_ISREG(st.st_mode)) return refused({FileProblem::not_regular, name});
  os::Fd fd(open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) return refused({FileProblem::cannot_open, name, errno});
  // It may have been replaced by something else in between.
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
    return refused({FileProblem::not_regular, name});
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
  return !name.empty() && !unsafe_name(name) && lstat(name.c_str(), &st) == 0;
}

FileResult Console::save_text_file(std::string_view file_name, std::string_view text,
                                   bool replace) {
  std::string name(file_name);
  if (name.empty()) return refused({FileProblem::unnamed, name});
  if (unsafe_name(name)) return refused({FileProblem::bad_name, name});
  if (int error = os::save_file(name, text, replace ? os::Existing::replace : os::Existing::refuse))
    return refused({FileProblem::cannot_save, name, error});
  return {};
}

}  // namespace volan

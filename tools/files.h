// What the three tools share about files: an input opened with a reason when
// it cannot be, an output gathered whole and saved as the suite saves every
// file (os::save_file: a temporary file beside it, renamed into place only
// when complete, an old file's permissions kept), and the check that an
// output is not the input. An output that is a device or a pipe (/dev/stdout, a FIFO)
// is written into as it is: renaming over it would put a file in its place.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace volan::tools {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Prepares the output `path`; false with `error` set if it cannot be.
  bool open(const std::string& path, std::string& error);
  std::ostream& stream() { return direct_ ? static_cast<std::ostream&>(device_) : gathered_; }
  // Saves what was written (or flushes it into the device); false with
  // `error` set, and nothing left behind, if any of it fails.
  bool commit(std::string& error);

 private:
  std::string path_;
  bool direct_ = false;  // written into the existing device or pipe itself
  std::ofstream device_;
  std::ostringstream gathered_;
};

// Opens a file to read; false with `error` set ("No such file or
// directory", "Is a directory") when it cannot be read, or, with
// `regular_only`, when it is no ordinary file (a device, a pipe).
bool open_input(const std::string& path, std::ifstream& in, std::string& error,
                bool regular_only = false);

// The two paths name one existing regular file (the same device and
// inode). A device or a pipe read and written is no file written over.
bool same_file(const std::string& a, const std::string& b);
// The open file `fd` is the regular file at `path`.
bool same_file(int fd, const std::string& path);
// The open files `a` and `b` are one regular file.
bool same_file(int a, int b);

// Which of standard input, output and error were closed when the tool
// started. Each closed one is opened on /dev/null, so that no file the tool
// opens takes its number (a warning would go into the picture, standard
// input would read the output being written).
struct ClosedStreams {
  bool in = false, out = false, err = false;
};
ClosedStreams open_standard_streams();

// "what is wrong" for the last failed system call.
std::string errno_text();

}  // namespace volan::tools

#include "web/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console/screen/image.h"
#include "os/posix.h"
#include "web/folders.h"
#include "web/names.h"

namespace volan::web {

std::vector<FileEntry> list_files(const std::string& folder) {
  std::vector<FileEntry> files;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      struct stat st {};
      if (!is_plain_file_name(name) || lstat((folder + "/" + name).c_str(), &st) != 0 ||
          !S_ISREG(st.st_mode))
        continue;
      files.push_back({name, static_cast<long long>(st.st_size), "",
                       static_cast<long long>(st.st_mtime), has_draft_ending(name)});
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end(), [](const FileEntry& a, const FileEntry& b) {
    return a.time != b.time ? a.time > b.time : a.name < b.name;
  });
  for (FileEntry& f : files) f.as = conversion_of(folder, f.name);
  return files;
}

std::string conversion_of(const std::string& folder, const std::string& name) {
  if (is_printer_file(name)) return "pdf";
  if (has_draft_ending(name)) return "png";
  std::string bytes;
  os::Fd fd;
  if (os::open_regular_file(folder + "/" + name, fd) != 0) return "";
  if (os::read_up_to(fd.get(), image_file_limit, bytes) != 0) return "";
  return parse_screen_image(bytes).fault == ImageFault::none ? "png" : "";
}

bool has_file(const std::string& folder, const std::string& name) {
  struct stat st {};
  return lstat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool read_whole(const std::string& path, std::string& bytes) {
  os::Fd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  return fd.get() >= 0 && fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) &&
         os::read_up_to(fd.get(), longest_download, bytes) == 0;
}

Answer save_upload(const std::string& folder, const std::string& name, std::string_view bytes,
                   bool replace) {
  if (is_printer_file(name)) return {409, "THAT IS THE PRINTER'S FILE\n"};
  if (!has_draft_ending(name) && parse_screen_image(bytes).fault != ImageFault::none)
    return {415, "ONLY DRAFTS (.WIF, .DTX, .WPO) AND SAVED DESIGNS ARE TAKEN\n"};
  std::string path = folder + "/" + name;
  struct stat st {};
  bool there = lstat(path.c_str(), &st) == 0;
  if (replace && there && !S_ISREG(st.st_mode)) return {409, "THAT NAME IS NO PLAIN FILE HERE\n"};
  int error =
      os::save_file(path, bytes, replace && there ? os::Existing::replace : os::Existing::refuse);
  if (error == EEXIST) return {409, "A FILE OF THAT NAME IS THERE\n"};
  if (error != 0) return {500, std::string("CANNOT SAVE: ") + std::strerror(error) + "\n"};
  return {201, "SAVED\n"};
}

}  // namespace volan::web

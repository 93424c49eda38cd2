#include "web/folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/screen/image.h"
#include "os/capitals.h"
#include "os/folder_limit.h"
#include "web/folders.h"
#include "web/names.h"
#include "web/options.h"

namespace volan::web {

std::optional<Folder> Folder::open(const std::string& path) {
  os::Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return std::nullopt;
  return Folder(std::move(fd));
}

std::vector<FileEntry> Folder::list() const {
  std::vector<FileEntry> files;
  os::each_name(fd_.get(), [&](const std::string& name) {
    struct stat st {};
    if (!is_plain_file_name(name) ||
        fstatat(fd_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      return;
    files.push_back({name, static_cast<long long>(st.st_size), conversion_of(name),
                     static_cast<long long>(st.st_mtime), has_draft_ending(name)});
  });
  for (FileEntry& f : files) f.name = listed_name(f.name);
  std::sort(files.begin(), files.end(), [](const FileEntry& a, const FileEntry& b) {
    return a.time != b.time ? a.time > b.time : a.name < b.name;
  });
  return files;
}

int Folder::open_file(const std::string& name, os::Fd& fd, struct stat& info) const {
  fd.reset(
      openat(fd_.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) return errno;
  if (fstat(fd.get(), &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) {
    fd.reset();
    return os::not_regular_file;
  }
  return 0;
}

std::string conversion_for(const std::string& name, std::string_view bytes) {
  if (is_printer_file(name)) return "pdf";
  if (has_draft_ending(name)) return "png";
  return parse_screen_image(bytes).fault == ImageFault::none ? "png" : "";
}

std::string Folder::conversion_of(const std::string& name) const {
  if (is_printer_file(name) || has_draft_ending(name)) return conversion_for(name, "");
  os::Fd fd;
  struct stat st {};
  std::string bytes;
  if (open_file(name, fd, st) != 0 || os::read_up_to(fd.get(), image_file_limit, bytes) != 0)
    return "";
  return conversion_for(name, bytes);
}

long long Folder::bytes_held() const { return os::bytes_in_folder(fd_.get()); }

int copy_whole(int from, int to) {
  char part[64 * 1024];
  for (off_t at = 0;;) {
    ssize_t n = pread(from, part, sizeof part, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (int failed = os::write_all(to, std::string_view(part, static_cast<std::size_t>(n))))
      return failed;
    at += n;
  }
}

namespace {

// A new file of the folder with a name no listing shows: its name, or ""
// with `error` set.
std::string new_hidden_file(int folder, mode_t mode, os::Fd& fd, int& error) {
  for (int tries = 0; tries < 100; ++tries) {
    std::string key = random_key();
    if (key.empty()) {
      error = EIO;
      return "";
    }
    std::string name = ".upload-" + key.substr(0, 6);
    fd.reset(
        openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd) return name;
    if (errno != EEXIST) {
      error = errno;
      return "";
    }
  }
  error = EEXIST;
  return "";
}

struct Unlock {
  int fd;
  ~Unlock() { flock(fd, LOCK_UN); }
};

Answer cannot_save(int error) { return {500, "CANNOT SAVE: " + os::reason(error) + "\n"}; }

}  // namespace

Answer Folder::save_upload(const std::string& name, std::string_view bytes, bool replace,
                           long long limit) const {
  if (is_printer_file(name)) return {409, "THAT IS THE PRINTER'S FILE\n"};
  if (!has_draft_ending(name) && parse_screen_image(bytes).fault != ImageFault::none)
    return {415, "ONLY DRAFTS (.WIF, .DTX, .WPO) AND SAVED DESIGNS ARE TAKEN\n"};
  int folder = fd_.get();
  struct stat old {};
  bool there = fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (there && !replace) return {409, "A FILE OF THAT NAME IS THERE\n"};
  if (there && !S_ISREG(old.st_mode)) return {409, "THAT NAME IS NO PLAIN FILE HERE\n"};
  if (there && (old.st_mode & S_IWUSR) == 0) return {409, "THE FILE IS READ-ONLY\n"};
  // The programs take this lock while they save (os::take_folder_room); the
  // server does not wait for it, but asks the page to try again.
  if (flock(folder, LOCK_EX | LOCK_NB) != 0)
    return {503, "A PROGRAM IS SAVING INTO THE FOLDER: TRY AGAIN\n"};
  Unlock unlock{folder};
  long long after = bytes_held() - (there ? old.st_size : 0) + static_cast<long long>(bytes.size());
  if (after > limit)
    return {507,
            "THE FOLDER HOLDS AT MOST " + os::size_words(limit) + ": THIS FILE WOULD PASS IT\n"};

  os::Fd fd;
  int error = 0;
  std::string temporary = new_hidden_file(folder, there ? (old.st_mode & 07777) : 0644, fd, error);
  if (temporary.empty()) return cannot_save(error);
  if (there) fchmod(fd.get(), old.st_mode & 07777);  // as the old file, whatever the umask
  error = os::write_all(fd.get(), bytes);
  if (error == 0 && fsync(fd.get()) != 0) error = errno;
  if (error == 0) error = fd.close();
  if (error == 0) {
    // Replacing: whatever the name is by now is replaced, a link included.
    // Else the name is taken only while nothing has it.
    if (replace ? renameat(folder, temporary.c_str(), folder, name.c_str()) != 0
                : linkat(folder, temporary.c_str(), folder, name.c_str(), 0) != 0)
      error = errno;
  }
  if (error != 0 || !replace) unlinkat(folder, temporary.c_str(), 0);
  if (error == EEXIST) return {409, "A FILE OF THAT NAME IS THERE\n"};
  if (error != 0) return cannot_save(error);
  fsync(folder);
  return {201, "SAVED\n"};
}

Answer Folder::remove_file(const std::string& name) const {
  int folder = fd_.get();
  struct stat st {};
  if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
    return {404, "NO SUCH FILE\n"};
  if (S_ISDIR(st.st_mode)) return {409, "THAT NAME IS NO PLAIN FILE HERE\n"};
  if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return {409, "THE FILE IS READ-ONLY\n"};
  // unlinkat with no flags never follows a link and never removes a folder,
  // whatever the name has become since the look above.
  if (unlinkat(folder, name.c_str(), 0) != 0) {
    if (errno == ENOENT) return {404, "NO SUCH FILE\n"};
    if (errno == EISDIR) return {409, "THAT NAME IS NO PLAIN FILE HERE\n"};
    if (errno == EACCES || errno == EPERM || errno == EROFS)
      return {409, "THE FILE IS READ-ONLY\n"};
    return {500, "CANNOT REMOVE: " + os::reason(errno) + "\n"};
  }
  fsync(folder);
  return {200, "REMOVED " + listed_name(name) + "\n"};
}

}  // namespace volan::web

/*
 * Swaps the installed program for a new one by writing the package to a temporary file beside it
 * and renaming that over the target, so the path names either the old program or the complete new
 * one. The steps run in a fixed order: write, set the mode, sync, close, rename. NewFile covers
 * each early return in between by closing and unlinking whatever is left.
 */
#include "update/install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace velatrix::update {
namespace {

std::string failure(const char* what, int error) {
  return std::string(what) + ": " + std::error_code(error, std::generic_category()).message();
}

// Closes the descriptor and removes the new file unless it was renamed into place.
struct NewFile {
  std::string path;
  int fd = -1;
  bool placed = false;
  ~NewFile() {
    if (fd >= 0) ::close(fd);
    if (!placed && !path.empty()) ::unlink(path.c_str());
  }
};

}  // namespace

std::optional<std::string> replace_executable(const std::filesystem::path& target,
                                              std::span<const std::uint8_t> package) {
  if (package.empty()) return "the package is empty";
  struct stat old {};
  // lstat does not follow links, so a symbolic link at the target is refused instead of being
  // replaced by the rename.
  if (::lstat(target.c_str(), &old) != 0) return failure("cannot read the installed program", errno);
  if (!S_ISREG(old.st_mode)) return "the installed program is not a regular file";

  const std::filesystem::path folder = target.parent_path();
  // A rename works only within one file system, hence the same folder: `/opt/app/shell` gives
  // `/opt/app/.shell.update-XXXXXX`.
  std::string name_template = (folder / ("." + target.filename().string() + ".update-XXXXXX")).string();
  // mkostemp overwrites the six X characters in place, so it needs a writable buffer ending in
  // NUL.
  std::vector<char> name(name_template.begin(), name_template.end());
  name.push_back('\0');
  NewFile file;
  file.fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (file.fd < 0) return failure("cannot write next to the installed program", errno);
  file.path = name.data();

  std::size_t written = 0;
  while (written < package.size()) {
    ssize_t n = ::write(file.fd, package.data() + written, package.size() - written);
    if (n < 0 && errno == EINTR) continue;
    // A write may be short, so the loop resumes at `written`; a result of 0 sets no errno and is
    // reported as ENOSPC.
    if (n <= 0) return failure("cannot write the new program", n < 0 ? errno : ENOSPC);
    written += static_cast<std::size_t>(n);
  }
  if (::fchmod(file.fd, 0700) != 0) return failure("cannot make the new program executable", errno);
  if (::fsync(file.fd) != 0) return failure("cannot sync the new program", errno);
  if (::close(file.fd) != 0) {
    // Stops the destructor from closing the descriptor twice; it still unlinks the file.
    file.fd = -1;
    return failure("cannot close the new program", errno);
  }
  file.fd = -1;
  if (::rename(file.path.c_str(), target.c_str()) != 0) return failure("cannot put the new program in place", errno);
  file.placed = true;

  // The rename itself reaches the disk with the folder's entry.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new program is already in place, so a folder that cannot be opened is not reported as a
  // failure.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return std::nullopt;
}

}  // namespace velatrix::update

#pragma once
// Putting a verified package in place of the running program.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace velatrix::update {

class Installer {
 public:
  virtual ~Installer() = default;
  // Nothing when the package is in place, else the reason (and the old
  // program is left as it was).
  virtual std::optional<std::string> install(std::span<const std::uint8_t> package) = 0;
};

// Replaces the executable at `target` with `package`: a uniquely named new
// file in the same folder, made owner-executable and synced, renamed over
// the old one, then the folder synced. Any failure removes the new file and
// leaves the old one. No privileges are sought: an unwritable folder fails.
std::optional<std::string> replace_executable(const std::filesystem::path& target,
                                              std::span<const std::uint8_t> package);

// The per-user install: the program is one self-contained executable at
// `target` (resolved when the program started).
class ExecutableInstaller final : public Installer {
 public:
  explicit ExecutableInstaller(std::filesystem::path target) : target_(std::move(target)) {}
  std::optional<std::string> install(std::span<const std::uint8_t> package) override {
    return replace_executable(target_, package);
  }

 private:
  std::filesystem::path target_;
};

}  // namespace velatrix::update

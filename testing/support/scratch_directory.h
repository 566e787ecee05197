#ifndef MARKCONV_TESTING_SUPPORT_SCRATCH_DIRECTORY_H_
#define MARKCONV_TESTING_SUPPORT_SCRATCH_DIRECTORY_H_

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

// A fresh directory for a test, removed with all it holds at the end.
class ScratchDirectory {
 public:
  // In the system's directory for temporary files, or in parent; named at
  // random, so that tests running at once never share one.
  explicit ScratchDirectory(const std::filesystem::path& parent =
                                std::filesystem::temp_directory_path()) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = (parent / ("markconv-" + std::to_string(random()))).string();
      std::error_code error;
      if (std::filesystem::create_directory(path_, error)) return;
    }
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  // With the platform's own separator.
  std::string operator/(const std::string& name) const {
    return (std::filesystem::path(path_) / name).string();
  }

  void Write(const std::string& name, const std::string& contents) const {
    std::ofstream(*this / name, std::ios::binary) << contents;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& name) const {
    return std::filesystem::exists(
        std::filesystem::symlink_status(*this / name));
  }

 private:
  std::string path_;
};

#endif  // MARKCONV_TESTING_SUPPORT_SCRATCH_DIRECTORY_H_

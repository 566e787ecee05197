#ifndef MARKCONV_TESTING_SUPPORT_SCRATCH_DIRECTORY_H_
#define MARKCONV_TESTING_SUPPORT_SCRATCH_DIRECTORY_H_

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A fresh directory for a test, removed with all it holds at the end.
class ScratchDirectory {
 public:
  // In the system's directory for temporary files, or in parent.
  explicit ScratchDirectory(const std::filesystem::path& parent =
                                std::filesystem::temp_directory_path()) {
    std::string pattern = (parent / "markconv-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    if (made != nullptr) path_ = made;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const {
    return path_ + "/" + name;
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

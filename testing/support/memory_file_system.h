#ifndef MARKCONV_TESTING_SUPPORT_MEMORY_FILE_SYSTEM_H_
#define MARKCONV_TESTING_SUPPORT_MEMORY_FILE_SYSTEM_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos_codes.h"
#include "platform/file_system.h"

// A file system held in memory, for tests: files, directories, read-only
// files and hard links, and faults injected on demand.
class MemoryFileSystem : public FileSystem {
 public:
  enum class Operation { kOpen, kCreate, kRead, kWrite, kClose, kRename };

  // A fault strikes an operation of its kind on the file of its name (for a
  // rename, the old name). It strikes the open, create, close or rename that
  // follows the first `skip` of them, once; reads and writes at a byte.
  struct Fault {
    Operation operation;
    std::string name;
    int code = kDiskWriteError;
    int skip = 0;
    // Reads and writes: the byte offset in the file where the fault lies.
    // Bytes before it are read or written as usual; a read or write that
    // starts at or past it fails.
    uint64_t at_byte = 0;
    // Writes: a write that reaches at_byte takes the bytes before it and
    // reports success, as a filling disk does; only the next write fails.
    // Otherwise the write that reaches at_byte fails and takes nothing.
    bool short_write = false;
  };

  MemoryFileSystem();
  ~MemoryFileSystem() override;

  void AddFile(const std::string& name, const std::string& contents,
               bool read_only = false);
  void AddDirectory(const std::string& name);
  // Gives the file `existing` a second name.
  void AddLink(const std::string& existing, const std::string& name);
  void Inject(const Fault& fault);

  bool Exists(const std::string& name) const;
  // The bytes of the file; empty for a missing one.
  std::string Contents(const std::string& name) const;
  // Every name, in order.
  std::vector<std::string> Names() const;
  int open_files() const;
  // How many operations a fault has failed so far.
  int struck() const { return struck_; }

  int OpenForReading(const PathName& name, FileHandle* file) override;
  int Create(const PathName& name, FileHandle* file) override;
  int Read(FileHandle file, char* buffer, size_t size, size_t* got) override;
  int Write(FileHandle file, const char* data, size_t size,
            size_t* written) override;
  int Close(FileHandle file) override;
  int Rename(const PathName& from, const PathName& to) override;
  bool IsSameFile(const PathName& a, const PathName& b) override;

 private:
  struct Node;
  struct OpenFile;

  // The fault that strikes this operation on name, or null.
  const Fault* Strike(Operation operation, const std::string& name);
  FileHandle Open(const std::shared_ptr<Node>& node, const std::string& name);
  OpenFile* Find(FileHandle file);

  std::map<std::string, std::shared_ptr<Node>> names_;
  std::map<FileHandle, std::unique_ptr<OpenFile>> open_;
  std::vector<Fault> faults_;
  std::vector<int> seen_;  // per fault: how many operations it has matched
  FileHandle next_handle_ = 3;
  int struck_ = 0;
};

#endif  // MARKCONV_TESTING_SUPPORT_MEMORY_FILE_SYSTEM_H_

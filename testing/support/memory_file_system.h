#ifndef MARKCONV_TESTING_SUPPORT_MEMORY_FILE_SYSTEM_H_
#define MARKCONV_TESTING_SUPPORT_MEMORY_FILE_SYSTEM_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_codes.h"
#include "platform/file_system.h"

// A file system held in memory, for tests: files, read-only files, their
// permission bits and owners, directories, FIFOs and devices, hard and
// symbolic links, a mode that folds case, folders held open, and faults
// injected on demand. Names are whole paths, folders the parts before a '/';
// a folder held open follows its files when MoveFolder moves them.
class MemoryFileSystem : public FileSystem {
 public:
  enum class Operation {
    kOpenFolder,
    kOpenForReading,
    kCreateNew,
    kCopyPermissions,
    kRead,
    kWrite,
    kClose,
    kRename,
    kRenameReplacing,
    kRemove,
    kIdentify,
    kIdentifyName,
  };

  // What a name leads to. The file system refuses every kind but a regular
  // file alike; the kinds name what a test stands for.
  enum class Kind { kRegular, kDirectory, kFifo, kDevice };

  // A fault strikes an operation of its kind on the file of its name (the
  // whole path, where the folder held open is now): for a rename, the old
  // name; for opening a folder, the name of the file in it; for copying
  // permissions, the name they are copied from; for an operation on an open
  // file, the name it was opened by. It strikes the operation that follows the
  // first `skip` of them, once; reads and writes at a byte.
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
    // Writes: the fault strikes one write only and the writes after it
    // succeed, as after a passing fault (space freed, a share back).
    bool transient = false;
    // Writes: as short_write, but the writes from at_byte on report success
    // and take no byte, as a disk that fills without saying so.
    bool silently_full = false;
  };

  // The permission bits of a file made by AddFile, of a read-only one, and of
  // one made by CreateNew, until CopyPermissions gives it those of the file
  // it is made from, or of an earlier file of the same owner that it
  // replaces, within the reads of the first.
  static constexpr int kFileMode = 0644;
  static constexpr int kReadOnlyMode = 0444;
  static constexpr int kNewFileMode = 0600;

  MemoryFileSystem();
  ~MemoryFileSystem() override;

  void AddFile(const std::string& name, const std::string& contents,
               bool read_only = false);
  void AddDirectory(const std::string& name);
  void AddSpecial(const std::string& name, Kind kind);
  // Gives the file `existing` a second name: a hard link.
  void AddLink(const std::string& existing, const std::string& name);
  // A name that leads wherever target leads, also nowhere or to another
  // symbolic link.
  void AddSymbolicLink(const std::string& target, const std::string& name);
  // From now on names that differ only in the case of ASCII letters lead to
  // the same file, and each spelling gets an identity of its own, as on
  // exFAT through FUSE.
  void FoldCase();
  void Inject(const Fault& fault);
  // Runs what once, just before the first operation of its kind on name (as
  // a fault names it), as another program's step that falls in between.
  void Meanwhile(Operation operation, const std::string& name,
                 std::function<void(MemoryFileSystem&)> what);
  // Gives the file the name leads to these permission bits.
  void SetMode(const std::string& name, int mode);
  // Gives the file the name leads to this owner; files are made by owner 0,
  // and so is a new file until CopyPermissions gives it its owner.
  void SetOwner(const std::string& name, int owner);
  // Moves every name in folder from into folder to, as a rename of the
  // folder: a folder held open moves with its files.
  void MoveFolder(const std::string& from, const std::string& to);

  // Whether the name itself is there (a symbolic link counts, wherever it
  // leads).
  bool Exists(const std::string& name) const;
  // The bytes of the file the name leads to; empty where none is.
  std::string Contents(const std::string& name) const;
  // Whether the name itself is a symbolic link.
  bool IsSymbolicLink(const std::string& name) const;
  // The permission bits of the file the name leads to; -1 where none is.
  int Mode(const std::string& name) const;
  // The owner of the file the name leads to; -1 where none is.
  int Owner(const std::string& name) const;
  // The permission bits that the file the name leads to had when CreateNew
  // made it; -1 where none is or another call made it.
  int CreatedMode(const std::string& name) const;
  // Every name, in order.
  std::vector<std::string> Names() const;
  // Open files and folders held open.
  int open_files() const;
  // How many operations a fault has failed so far.
  int struck() const { return struck_; }

  [[nodiscard]] int OpenFolder(const PathName& name, FolderHandle* folder,
                               int* last_part) override;
  void CloseFolder(FolderHandle folder) override;
  [[nodiscard]] int OpenForReading(const NameInFolder& name,
                                   FileHandle* file) override;
  [[nodiscard]] int CreateNew(const NameInFolder& name,
                              const NewFileModel& model,
                              FileHandle* file) override;
  [[nodiscard]] int CopyPermissions(const NameInFolder& from,
                                    const NewFileModel& model,
                                    FileHandle file) override;
  [[nodiscard]] int Read(FileHandle file, char* buffer, size_t size,
                         size_t* got) override;
  [[nodiscard]] int Write(FileHandle file, const char* data, size_t size,
                          size_t* written) override;
  [[nodiscard]] int Close(FileHandle file) override;
  [[nodiscard]] int Rename(const NameInFolder& from,
                           const NameInFolder& to) override;
  [[nodiscard]] int RenameReplacing(const NameInFolder& from,
                                    const NameInFolder& to) override;
  [[nodiscard]] int Remove(const NameInFolder& name) override;
  [[nodiscard]] int Identify(FileHandle file, FileIdentity* identity) override;
  [[nodiscard]] int IdentifyName(const NameInFolder& name,
                                 FileIdentity* identity) override;

 private:
  struct Node;
  struct Entry;
  struct OpenFile;
  using NameMap = std::map<std::string, Entry>;

  // The whole path of a name: where its folder held open is now.
  std::string Key(const NameInFolder& name) const;
  // The fault that strikes this operation on name, or null.
  const Fault* Strike(Operation operation, const std::string& name);
  NameMap::iterator FindName(const std::string& name);
  NameMap::const_iterator FindName(const std::string& name) const;
  // Follows symbolic links from name to a node: 2 when there is none, 3 for
  // a loop. *spelling is the name that led to the node at last.
  int Resolve(const std::string& name, std::shared_ptr<Node>* node,
              std::string* spelling) const;
  FileIdentity IdentityOf(const std::shared_ptr<Node>& node,
                          const std::string& spelling);
  FileHandle Open(const std::shared_ptr<Node>& node, const std::string& name,
                  const std::string& spelling);
  OpenFile* Find(FileHandle file);

  NameMap names_;
  std::map<FileHandle, std::unique_ptr<OpenFile>> open_;
  // The folders held open: each one's path, with its '/'.
  std::map<FolderHandle, std::string> folders_;
  FolderHandle next_folder_ = 1000;
  std::vector<Fault> faults_;
  std::vector<int> seen_;  // per fault: how many operations it has matched
  struct Step {
    Operation operation;
    std::string name;
    std::function<void(MemoryFileSystem&)> what;
  };
  std::vector<Step> meanwhile_;
  bool fold_case_ = false;
  // Case folding: the identity of each spelling of each file.
  std::map<std::pair<uint64_t, std::string>, uint64_t> spellings_;
  uint64_t next_index_ = 1;
  FileHandle next_handle_ = 3;
  int struck_ = 0;
  // Reads and writes come from two threads at once where a large file is
  // converted on several (BlockPipeline); nothing else does.
  std::mutex transfers_;
};

#endif  // MARKCONV_TESTING_SUPPORT_MEMORY_FILE_SYSTEM_H_

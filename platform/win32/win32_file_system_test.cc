/*
 * Runs the Windows file services on real files in a scratch directory. A test sets its scene with
 * plain Win32 calls or ScratchDirectory, acts through Win32FileSystem and looks at the disk again
 * from outside, so that the class does not vouch for itself. The path most used is that of a
 * conversion: CreateNew, CopyPermissions, Write, Close, then RenameReplacing or Remove, in that
 * order, since Close leaves the new file held until one of the last two. UseFile and ReplaceOutput
 * walk this path for several tests. What depends on the system, such as owners, short names or a
 * second drive, is tried first and the test skipped where it is lacking.
 */
#include "platform/win32/win32_file_system.h"

#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <filesystem>
#include <string>

#include "gtest/gtest.h"
#include "platform/dos_codes.h"
#include "platform/wtf8/wtf8.h"
#include "testing/support/path_names.h"
#include "testing/support/scratch_directory.h"

namespace {

// Hands the bytes on without a conversion, which does for the plain ASCII names here. A name with
// other characters goes through the wide overload below.
PathName Name(const std::string& path) { return NameOf(path); }

// The name as the program holds it: the WTF-8 of the wide name.
PathName Name(const std::wstring& path) {
  char text[PathName::kMax];
  size_t length = Wtf8FromWide(path.data(), path.size(), text, sizeof text);
  // An EXPECT, since gtest's ASSERT cannot be used in a function that returns a value. A failed
  // conversion is therefore recorded and the test goes on with an empty name, not with
  // kNotConverted taken as a length.
  EXPECT_NE(length, kNotConverted);
  return NameOf(std::string_view(text, length == kNotConverted ? 0 : length));
}

// The scratch directory gives its path as narrow text; std::filesystem::path turns it into the
// UTF-16 that the wide calls and the wide names in the tests are built on.
std::wstring Wide(const ScratchDirectory& dir) {
  return std::filesystem::path(dir.path()).wstring();
}

// Makes a file of one byte under the wide name.
bool MakeFile(const std::wstring& path) {
  // CREATE_NEW makes a name already taken a failure, so true means that this call made the file.
  // The byte written is what UseFile later reads back.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool done = WriteFile(file, "x", 1, &written, nullptr) && written == 1;
  // CloseHandle stands first in the condition: were done tested first, a failed write would skip
  // the close and leave the file open with no sharing.
  return CloseHandle(file) && done;
}

// Asks for attributes instead of opening the file to read, so a file that is held without sharing
// still counts as there. A directory counts too, and a failure of whatever kind counts as absent.
bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Opens, reads, identifies and renames the file of the wide name stem +
// extension, and makes, puts in place and removes new files beside it, as a
// conversion does, through the names the program holds.
void UseFile(const std::wstring& stem, const std::wstring& extension) {
  // Needs a file of at least one byte at stem + extension and nothing yet at stem with .401, .LIS
  // or .$$$. Afterwards the first file is at .401 and an output at .LIS, which the caller may
  // check. An ASSERT that fails here ends this function but not the test that called it.
  Win32FileSystem file_system;
  const PathName name = Name(stem + extension);
  FileHandle file = kNoFile;
  ASSERT_EQ(file_system.OpenForReading(name, &file), kSuccess);
  char byte = 0;
  size_t got = 0;
  EXPECT_EQ(file_system.Read(file, &byte, 1, &got), kSuccess);
  EXPECT_EQ(got, 1u);
  // The identity is taken once through the open handle and once through the name after closing.
  // Equal answers show that both roads lead to the same file, whatever characters or length the
  // name has.
  FileIdentity opened, named;
  EXPECT_EQ(file_system.Identify(file, &opened), kSuccess);
  EXPECT_EQ(file_system.Close(file), kSuccess);
  EXPECT_EQ(file_system.IdentifyName(name, &named), kSuccess);
  EXPECT_TRUE(SameFile(opened, named));

  EXPECT_EQ(file_system.Rename(name, Name(stem + L".401")), kSuccess);
  EXPECT_FALSE(Exists(stem + extension));
  EXPECT_TRUE(Exists(stem + L".401"));
  const std::wstring output = stem + L".LIS", made = stem + L".$$$";
  // On this first round there is no output yet, so CopyPermissions has nothing to copy and must
  // still succeed. On the second round below, the output exists and is read-only, and the same
  // call must answer 5.
  ASSERT_EQ(file_system.CreateNew(Name(made), {}, &file), kSuccess);
  EXPECT_EQ(file_system.CopyPermissions(Name(output), {}, file), kSuccess);
  EXPECT_EQ(file_system.Close(file), kSuccess);
  EXPECT_EQ(file_system.RenameReplacing(Name(made), Name(output)), kSuccess);
  EXPECT_FALSE(Exists(made));
  EXPECT_TRUE(Exists(output));
  // The attribute of the output now there is seen under its name.
  ASSERT_TRUE(SetFileAttributesW(output.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_EQ(file_system.CreateNew(Name(made), {}, &file), kSuccess);
  EXPECT_EQ(file_system.CopyPermissions(Name(output), {}, file), kAccessDenied);
  EXPECT_EQ(file_system.Close(file), kSuccess);
  // The new file was refused its place, so it is removed after Close, as a conversion that fails
  // would do; the read-only output stays.
  EXPECT_EQ(file_system.Remove(Name(made)), kSuccess);
  EXPECT_FALSE(Exists(made));
  // The attribute is cleared again because DeleteFile refuses a read-only file, which would stand
  // in the way of emptying the directory.
  SetFileAttributesW(output.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Win32FileSystemTest, OpensOnlyDiskFilesForReading) {
  ScratchDirectory dir;
  dir.Write("A.TXT", "abc");
  ASSERT_TRUE(CreateDirectoryA((dir / "D.TXT").c_str(), nullptr));
  // The process id keeps two runs at the same time from asking for the same pipe name.
  const std::string pipe_name =
      "\\\\.\\pipe\\markconv-" + std::to_string(GetCurrentProcessId());
  // A real pipe with an instance waiting, so that the refusal below is due to what it is and not
  // to its absence. It must stay open until the loop is done.
  HANDLE pipe = CreateNamedPipeA(pipe_name.c_str(), PIPE_ACCESS_DUPLEX,
                                 PIPE_TYPE_BYTE, 4, 512, 512, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  Win32FileSystem file_system;
  FileHandle file = kNoFile;
  // MISSING lies in a folder that exists and gives file not found; NODIR\A.TXT fails one step
  // earlier, at its folder, and gives path not found. NUL is a name that Windows itself opens
  // willingly, so its 5 has to come from a look at the kind of file opened.
  struct Case {
    std::string name;
    int code;
  } refused[] = {
      {dir / "MISSING", kFileNotFound}, {dir / "NODIR\\A.TXT", kPathNotFound},
      {dir / "D.TXT", kAccessDenied},   {"NUL", kAccessDenied},
      {pipe_name, kAccessDenied},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(file_system.OpenForReading(Name(c.name), &file), c.code)
        << c.name;
  }
  CloseHandle(pipe);

  ASSERT_EQ(file_system.OpenForReading(Name(dir / "A.TXT"), &file), kSuccess);
  // Shared for reading only: nobody writes the file while it is read.
  EXPECT_EQ(CreateFileA((dir / "A.TXT").c_str(), GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
            INVALID_HANDLE_VALUE);
  // Eight bytes of room for three of text: the first read gives 3, the second succeeds with 0. The
  // end of a file is thus told by the count, not by an error code.
  char buffer[8];
  size_t got = 0;
  EXPECT_EQ(file_system.Read(file, buffer, sizeof buffer, &got), kSuccess);
  EXPECT_EQ(std::string(buffer, got), "abc");
  EXPECT_EQ(file_system.Read(file, buffer, sizeof buffer, &got), kSuccess);
  EXPECT_EQ(got, 0u) << "the end of the file";
  size_t written = 0;
  EXPECT_NE(file_system.Write(file, "x", 1, &written), kSuccess)
      << "opened with read access only";
  EXPECT_EQ(file_system.Close(file), kSuccess);
  EXPECT_EQ(dir.Read("A.TXT"), "abc");
}

TEST(Win32FileSystemTest, CreateNewNeverOpensWhatIsThere) {
  ScratchDirectory dir;
  dir.Write("OLD.LIS", "old contents");
  ASSERT_TRUE(CreateDirectoryA((dir / "D.LIS").c_str(), nullptr));
  Win32FileSystem file_system;
  FileHandle file = kNoFile;
  EXPECT_EQ(file_system.CreateNew(Name(dir / "OLD.LIS"), {}, &file),
            kFileExists);
  EXPECT_EQ(file_system.CreateNew(Name(dir / "old.lis"), {}, &file),
            kFileExists)
      << "names fold case";
  // Just a refusal is asked for here, without a particular code, as the name is taken by a
  // directory and not by a file.
  EXPECT_NE(file_system.CreateNew(Name(dir / "D.LIS"), {}, &file), kSuccess);
  EXPECT_EQ(file_system.CreateNew(Name(dir / "NODIR\\X.LIS"), {}, &file),
            kPathNotFound);
  // Contents still whole after the attempts above: a create that truncated or opened the file
  // would show here.
  EXPECT_EQ(dir.Read("OLD.LIS"), "old contents");

  ASSERT_EQ(file_system.CreateNew(Name(dir / "NEW.LIS"), {}, &file), kSuccess);
  size_t written = 0;
  EXPECT_EQ(file_system.Write(file, "new", 3, &written), kSuccess);
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(file_system.Close(file), kSuccess);
  // Close came first, but the file is still held, so this removal goes through the held handle and
  // releases it.
  EXPECT_EQ(file_system.Remove(Name(dir / "NEW.LIS")), kSuccess);
  EXPECT_FALSE(dir.Exists("NEW.LIS"));
}

// Opens the file of the name as another program would, sharing all but
// deleting; INVALID_HANDLE_VALUE when it is refused.
HANDLE OpenAsAnotherProgram(const std::string& name, DWORD access) {
  // Without delete sharing this handle is an obstacle as well as a probe: while it is open, a
  // rename or removal of the file, which needs delete access, meets a sharing violation. The
  // caller has to close it.
  return CreateFileA(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(Win32FileSystemTest, NoOtherProgramOpensTheNewFileBeforeItIsInPlace) {
  ScratchDirectory dir;
  dir.Write("OUT.LIS", "old");
  Win32FileSystem file_system;
  FileHandle file = kNoFile;
  ASSERT_EQ(file_system.CreateNew(Name(dir / "NEW"), {}, &file), kSuccess);
  size_t written = 0;
  EXPECT_EQ(file_system.Write(file, "new", 3, &written), kSuccess);
  // Reading and writing are tried apart, since sharing is granted for each of them separately. The
  // error code matters as much as the refusal: a sharing violation says that the file is held,
  // where access denied would say that its rights forbid it.
  auto expect_refused = [&](const char* when) {
    for (DWORD access : {DWORD{GENERIC_READ}, DWORD{GENERIC_WRITE}}) {
      HANDLE other = OpenAsAnotherProgram(dir / "NEW", access);
      EXPECT_EQ(other, INVALID_HANDLE_VALUE) << when << ", access " << access;
      EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION) << when;
      if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    }
  };
  expect_refused("open");
  EXPECT_EQ(file_system.Close(file), kSuccess);
  // The same check after Close is the heart of the test: the program is done with its handle, yet
  // the name must not become open to others before the rename.
  expect_refused("closed by the program, not yet in place");
  EXPECT_EQ(
      file_system.RenameReplacing(Name(dir / "NEW"), Name(dir / "OUT.LIS")),
      kSuccess);
  EXPECT_FALSE(dir.Exists("NEW"));
  // The rename has to close the held handle too. If it stayed open with no read sharing, this open
  // would fail although the file is in place.
  HANDLE reader = OpenAsAnotherProgram(dir / "OUT.LIS", GENERIC_READ);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE) << "in place, and let go";
  CloseHandle(reader);
  EXPECT_EQ(dir.Read("OUT.LIS"), "new");
}

TEST(Win32FileSystemTest, ANewFileThatCannotBePutInPlaceIsStillRemoved) {
  ScratchDirectory dir;
  dir.Write("OUT.LIS", "old");
  // The output is held without delete sharing, which no rename overcomes.
  HANDLE reader = OpenAsAnotherProgram(dir / "OUT.LIS", GENERIC_READ);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  Win32FileSystem file_system;
  FileHandle file = kNoFile;
  ASSERT_EQ(file_system.CreateNew(Name(dir / "NEW"), {}, &file), kSuccess);
  EXPECT_EQ(file_system.Close(file), kSuccess);
  EXPECT_NE(
      file_system.RenameReplacing(Name(dir / "NEW"), Name(dir / "OUT.LIS")),
      kSuccess);
  // A failed rename neither loses the new file nor removes it. It stays under its first name,
  // which lets Remove clear it away in the next step while the old output is still being read.
  EXPECT_TRUE(dir.Exists("NEW"));
  EXPECT_EQ(file_system.Remove(Name(dir / "NEW")), kSuccess);
  EXPECT_FALSE(dir.Exists("NEW"));
  CloseHandle(reader);
  EXPECT_EQ(dir.Read("OUT.LIS"), "old");
}

TEST(Win32FileSystemTest, ANewFileNotPutInPlaceIsLetGoByTheNext) {
  ScratchDirectory dir;
  Win32FileSystem file_system;
  FileHandle first = kNoFile, second = kNoFile;
  ASSERT_EQ(file_system.CreateNew(Name(dir / "FIRST"), {}, &first), kSuccess);
  EXPECT_EQ(file_system.Close(first), kSuccess);
  // Nothing has renamed or removed FIRST, so the class still holds it at this point. Making SECOND
  // takes over the one place for a held file, and FIRST is closed and left on the disk.
  ASSERT_EQ(file_system.CreateNew(Name(dir / "SECOND"), {}, &second), kSuccess);
  HANDLE reader = OpenAsAnotherProgram(dir / "FIRST", GENERIC_READ);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE) << "closed, where it was left";
  // Closed before the removal, because this handle shares no deletion and would itself make Remove
  // fail.
  CloseHandle(reader);
  // FIRST is no longer the file held, so it is deleted by name; SECOND, two steps on, is deleted
  // through its handle. Both ways are covered here.
  EXPECT_EQ(file_system.Remove(Name(dir / "FIRST")), kSuccess);
  EXPECT_EQ(file_system.Close(second), kSuccess);
  EXPECT_EQ(file_system.Remove(Name(dir / "SECOND")), kSuccess);
  EXPECT_FALSE(dir.Exists("FIRST"));
  EXPECT_FALSE(dir.Exists("SECOND"));
}

// The discretionary access control list of the file of the name, as text,
// and whether it is protected from the folder's inheritance.
std::string AccessControl(const std::string& name, bool* is_protected) {
  // When the list cannot be read, the function returns before it touches *is_protected, so a
  // caller that looks at the flag has to give it a value beforehand.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoA(name.c_str(), SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION, nullptr, nullptr,
                            nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return "(unread)";
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  *is_protected = (control & SE_DACL_PROTECTED) != 0;
  char* text = nullptr;
  std::string result = "(no text)";
  if (ConvertSecurityDescriptorToStringSecurityDescriptorA(
          descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text,
          nullptr)) {
    // Copied before LocalFree gives the text back. The text and the descriptor are two allocations
    // of the system, and each needs its own LocalFree.
    result = text;
    LocalFree(text);
  }
  LocalFree(descriptor);
  return result;
}

// Puts a new file in place over the output of the name, as a conversion
// does: made from a text of the same owner, given what the earlier output
// carried, and renamed onto it.
void ReplaceOutput(const ScratchDirectory& dir, const std::string& name) {
  // May be called again in one directory: SOURCE is written anew and NEW has been renamed away by
  // the call before. The output of the name is expected to exist already.
  Win32FileSystem file_system;
  dir.Write("SOURCE", "text");
  NewFileModel model;
  // The open source goes into the model because CopyPermissions compares its owner with that of
  // the earlier output. It has to stay open until that call is over, and is closed right after.
  ASSERT_EQ(file_system.OpenForReading(Name(dir / "SOURCE"), &model.source),
            kSuccess);
  FileHandle file = kNoFile;
  ASSERT_EQ(file_system.CreateNew(Name(dir / "NEW"), model, &file), kSuccess);
  EXPECT_EQ(file_system.CopyPermissions(Name(dir / name), model, file),
            kSuccess);
  EXPECT_EQ(file_system.Close(model.source), kSuccess);
  size_t written = 0;
  EXPECT_EQ(file_system.Write(file, "new", 3, &written), kSuccess);
  EXPECT_EQ(file_system.Close(file), kSuccess);
  EXPECT_EQ(file_system.RenameReplacing(Name(dir / "NEW"), Name(dir / name)),
            kSuccess);
  EXPECT_EQ(dir.Read(name), "new");
}

TEST(Win32FileSystemTest, TheNewOutputKeepsTheEarlierOnesAttributes) {
  ScratchDirectory dir;
  struct Case {
    const char* name;
    DWORD earlier;
    DWORD kept;
  } cases[] = {
      {"HIDDEN.LIS", FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN},
      {"SYSTEM.LIS", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN,
       FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN},
      {"PLAIN.LIS", FILE_ATTRIBUTE_NORMAL, 0},
  };
  // Limits the comparison to the two attributes under test. A new output with hidden, system and
  // archive has 0x2 + 0x4 + 0x20 = 0x26; masked with 0x6 that leaves 0x6, as expected for
  // SYSTEM.LIS, while the archive bit is checked by itself.
  constexpr DWORD kShown = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  for (const Case& c : cases) {
    dir.Write(c.name, "old");
    // Sets the attributes as a whole, so the archive bit of the old file goes off. An archive bit
    // seen after the replacement can then only be that of the new file.
    ASSERT_TRUE(SetFileAttributesA((dir / c.name).c_str(), c.earlier));
    ReplaceOutput(dir, c.name);
    const DWORD attributes = GetFileAttributesA((dir / c.name).c_str());
    EXPECT_EQ(attributes & kShown, c.kept) << c.name;
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_ARCHIVE)
        << c.name << ": its text is new";
  }
}

TEST(Win32FileSystemTest, TheNewOutputKeepsTheEarlierOnesAccessControl) {
  ScratchDirectory dir;
  dir.Write("OUT.LIS", "old");
  dir.Write("PLAIN.LIS", "old");
  const std::string out = dir / "OUT.LIS";
  // A list of its own, not the folder's: the owner alone may open it.
  PSID owner = nullptr;
  // The owner points into this descriptor, not to memory of its own, so its text has to be made
  // before the descriptor is freed.
  PSECURITY_DESCRIPTOR owned = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoA(out.c_str(), SE_FILE_OBJECT,
                                  OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                  nullptr, nullptr, &owned),
            static_cast<DWORD>(ERROR_SUCCESS));
  char* owner_text = nullptr;
  ASSERT_TRUE(ConvertSidToStringSidA(owner, &owner_text));
  // In the notation of Windows security descriptors: D is the discretionary list, P protects it
  // from inheritance, and its one entry allows (A) full file access (FA) to the owner's
  // identifier.
  const std::string only_owner = std::string("D:P(A;;FA;;;") + owner_text + ")";
  LocalFree(owner_text);
  LocalFree(owned);
  PSECURITY_DESCRIPTOR own = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(
      only_owner.c_str(), SDDL_REVISION_1, &own, nullptr));
  BOOL present = FALSE, defaulted = FALSE;
  // Points into the descriptor above as well, which is why that one is freed only after the list
  // has been set on the file.
  PACL list = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(own, &present, &list, &defaulted));
  // The PROTECTED flag is needed besides the list: without it Windows would add the entries
  // inherited from the folder, and the file would not have a list wholly its own.
  ASSERT_EQ(SetNamedSecurityInfoA(
                const_cast<char*>(out.c_str()), SE_FILE_OBJECT,
                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                nullptr, nullptr, list, nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  LocalFree(own);
  bool was_protected = false, plain_protected = true;
  const std::string earlier = AccessControl(out, &was_protected);
  // PLAIN.LIS is the counterpart, with the list its folder gave it. Both kinds have to come
  // through a replacement unchanged, in their entries and in whether they are protected.
  const std::string plain = AccessControl(dir / "PLAIN.LIS", &plain_protected);

  // If the list just set reads back the same as the folder's, the system did not keep it, and a
  // comparison after the replacement would prove nothing.
  if (earlier == plain) {
    GTEST_SKIP() << "this system keeps no list of a file's own (Wine "
                    "reports one made from the Unix permission bits)";
  }
  ReplaceOutput(dir, "OUT.LIS");
  ReplaceOutput(dir, "PLAIN.LIS");
  bool is_protected = false;
  EXPECT_EQ(AccessControl(out, &is_protected), earlier);
  EXPECT_EQ(is_protected, was_protected);
  EXPECT_EQ(AccessControl(dir / "PLAIN.LIS", &is_protected), plain);
  EXPECT_EQ(is_protected, plain_protected);
}

TEST(Win32FileSystemTest, AFolderHeldCannotBeRenamedAndHoldsItsFiles) {
  // While a file in it is converted, its folder can be neither renamed nor
  // replaced; the names given in it are its files'.
  ScratchDirectory dir;
  ASSERT_TRUE(CreateDirectoryA((dir / "SUB").c_str(), nullptr));
  dir.Write("SUB\\A.TXT", "a");
  Win32FileSystem file_system;
  // Starts as kCurrentFolder so that the later check for another value shows that a folder was
  // really opened and handed over.
  FolderHandle folder = kCurrentFolder;
  int last_part = 0;
  const PathName named = Name(dir / "SUB\\A.TXT");
  ASSERT_EQ(file_system.OpenFolder(named, &folder, &last_part), kSuccess);
  EXPECT_NE(folder, kCurrentFolder);
  PathName last;
  // last_part is an index into the name given: from there on stands the name inside the folder,
  // here A.TXT after SUB and its separator. That part and the handle together make up the name for
  // the calls that follow.
  ASSERT_TRUE(PathName::Make(named.view().substr(last_part), &last));
  EXPECT_EQ(last.view(), "A.TXT");
  const bool moved =
      MoveFileExA((dir / "SUB").c_str(), (dir / "MOVED").c_str(), 0) != 0;
  FileHandle file = kNoFile;
  EXPECT_EQ(file_system.OpenForReading({folder, last}, &file), kSuccess);
  EXPECT_EQ(file_system.Close(file), kSuccess);
  EXPECT_EQ(file_system.Rename({folder, last}, {folder, PathName("A.401")}),
            kSuccess);
  file_system.CloseFolder(folder);
  // A name in the \\?\ form, taken as it stands.
  FolderHandle literal = kCurrentFolder;
  ASSERT_EQ(file_system.OpenFolder(Name("\\\\?\\" + (dir / "SUB\\A.401")),
                                   &literal, &last_part),
            kSuccess);
  EXPECT_NE(literal, kCurrentFolder);
  file_system.CloseFolder(literal);
  if (moved) {
    GTEST_SKIP() << "this system lets a folder held without delete sharing "
                    "be renamed (Wine checks no sharing of folders)";
  }
  EXPECT_EQ(dir.Read("SUB\\A.401"), "a");
  // The folder was let go by CloseFolder, so the move that is refused while it is held must now go
  // through. A handle left open would make this fail.
  EXPECT_TRUE(MoveFileExA((dir / "SUB").c_str(), (dir / "MOVED").c_str(), 0))
      << "let go";
  // A name without a folder part is in the current folder.
  ASSERT_EQ(file_system.OpenFolder(PathName("A.TXT"), &folder, &last_part),
            kSuccess);
  // With no separator in the name there is no folder to hold: the answer is kCurrentFolder, and
  // the last part begins at 0, the whole name.
  EXPECT_EQ(folder, kCurrentFolder);
  EXPECT_EQ(last_part, 0);
}

TEST(Win32FileSystemTest, AnEarlierOutputOfAnotherOwnerLendsNothing) {
  // Hidden, and owned by the Administrators group, not by the user whose
  // text replaces it: the new file keeps only what its folder gives.
  ScratchDirectory dir;
  dir.Write("OTHER.LIS", "old");
  const std::string other = dir / "OTHER.LIS";
  ASSERT_TRUE(SetFileAttributesA(other.c_str(), FILE_ATTRIBUTE_HIDDEN));
  PSID administrators = nullptr;
  ASSERT_TRUE(ConvertStringSidToSidA("S-1-5-32-544", &administrators));
  // The result is kept, not asserted, as giving a file to another owner needs a right that an
  // ordinary user lacks.
  DWORD set = SetNamedSecurityInfoA(const_cast<char*>(other.c_str()),
                                    SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                    administrators, nullptr, nullptr, nullptr);
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR owned = nullptr;
  // The owner is read back because a system may accept the call without keeping the owner. The
  // order of the conditions counts: EqualSid may look at owner only once the call before it has
  // filled it in.
  bool changed =
      set == ERROR_SUCCESS &&
      GetNamedSecurityInfoA(other.c_str(), SE_FILE_OBJECT,
                            OWNER_SECURITY_INFORMATION, &owner, nullptr,
                            nullptr, nullptr, &owned) == ERROR_SUCCESS &&
      EqualSid(owner, administrators);
  // Still null if the first condition failed and the owner was never read.
  if (owned != nullptr) LocalFree(owned);
  LocalFree(administrators);
  if (!changed) {
    GTEST_SKIP() << "the owner of a file cannot be set here (it needs the "
                    "right to restore files; Wine keeps no owners)";
  }
  ReplaceOutput(dir, "OTHER.LIS");
  // A hidden bit here would mean that the attributes were carried over although the owner is
  // another.
  EXPECT_EQ(GetFileAttributesA(other.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST(Win32FileSystemTest, AShortNameIsNoOutputsOwnName) {
  ScratchDirectory dir;
  dir.Write("DATA.LISTING", "precious");
  dir.Write("A.LIS", "a");
  wchar_t alias[MAX_PATH];
  // Returns the length without the closing null when the buffer is large enough, and 0 when it
  // fails.
  DWORD length = GetShortPathNameW((Wide(dir) + L"\\DATA.LISTING").c_str(),
                                   alias, MAX_PATH);
  ASSERT_GT(length, 0u);
  const std::wstring short_name(alias, length);
  // Takes what follows the last backslash, for instance DATA~1.LIS. The folders before it may have
  // been shortened too, so further on this part is joined to the directory's usual path, and the
  // last part is the one short name in it.
  const std::wstring last = short_name.substr(short_name.rfind(L'\\') + 1);
  if (last == L"DATA.LISTING") {
    GTEST_SKIP() << "this volume keeps no short names";
  }
  Win32FileSystem file_system;
  // Four names for two files. The alias must lead to the same file as the long name and yet not
  // count as regular; a change of case must not cost a name its standing; and A.LIS, which already
  // fits the 8.3 form, must not be mistaken for an alias.
  FileIdentity own, by_alias, lower_case, other;
  ASSERT_EQ(file_system.IdentifyName(Name(dir / "DATA.LISTING"), &own),
            kSuccess);
  ASSERT_EQ(file_system.IdentifyName(Name(Wide(dir) + L"\\" + last), &by_alias),
            kSuccess)
      << "the short name leads to the file";
  ASSERT_EQ(file_system.IdentifyName(Name(dir / "data.listing"), &lower_case),
            kSuccess);
  ASSERT_EQ(file_system.IdentifyName(Name(dir / "a.lis"), &other), kSuccess);
  EXPECT_TRUE(SameFile(own, by_alias));
  EXPECT_TRUE(own.regular);
  EXPECT_FALSE(by_alias.regular) << "no name of its own";
  EXPECT_TRUE(lower_case.regular) << "its own name in another case";
  EXPECT_TRUE(other.regular) << "a name that is a short name and its own";
}

TEST(Win32FileSystemTest, CopyPermissionsRefusesWhatIsNoWritableDiskFile) {
  ScratchDirectory dir;
  dir.Write("RO.LIS", "read-only");
  ASSERT_TRUE(
      SetFileAttributesA((dir / "RO.LIS").c_str(), FILE_ATTRIBUTE_READONLY));
  dir.Write("OLD.LIS", "old");
  ASSERT_TRUE(CreateDirectoryA((dir / "D.LIS").c_str(), nullptr));
  Win32FileSystem file_system;
  FileHandle file = kNoFile;
  // One new file serves for all the cases: a refusal by CopyPermissions leaves it open and usable
  // for the next call.
  ASSERT_EQ(file_system.CreateNew(Name(dir / "NEW"), {}, &file), kSuccess);
  // MISSING.LIS succeeds because an output that is not there has nothing to hand on, while a
  // missing folder is an error, as nothing could be put in place there.
  struct Case {
    std::string name;
    int code;
  } cases[] = {
      // Refused also where Windows would let the program replace it, as
      // Wine does for root.
      {dir / "RO.LIS", kAccessDenied},       {dir / "D.LIS", kAccessDenied},
      {dir / "OLD.LIS", kSuccess},           {dir / "MISSING.LIS", kSuccess},
      {dir / "NODIR\\X.LIS", kPathNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file_system.CopyPermissions(Name(c.name), {}, file), c.code)
        << c.name;
  }
  EXPECT_EQ(file_system.Close(file), kSuccess);
  SetFileAttributesA((dir / "RO.LIS").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(dir.Read("RO.LIS"), "read-only");
}

TEST(Win32FileSystemTest, RenameReplacingReplacesAFileNotADirectory) {
  ScratchDirectory dir;
  // Made by the scratch directory and not by CreateNew, so it is not the file held, and the rename
  // goes by name instead of through a handle.
  dir.Write("NEW", "new");
  dir.Write("OUT.LIS", "old");
  // A second name for the old file tells a replacement from an overwriting: the rename gives
  // OUT.LIS another file and leaves the old text under KEPT, while writing into the old file would
  // change both.
  ASSERT_TRUE(CreateHardLinkA((dir / "KEPT").c_str(), (dir / "OUT.LIS").c_str(),
                              nullptr));
  ASSERT_TRUE(CreateDirectoryA((dir / "D.LIS").c_str(), nullptr));
  Win32FileSystem file_system;
  EXPECT_EQ(
      file_system.RenameReplacing(Name(dir / "NEW"), Name(dir / "OUT.LIS")),
      kSuccess);
  EXPECT_FALSE(dir.Exists("NEW"));
  EXPECT_EQ(dir.Read("OUT.LIS"), "new");
  EXPECT_EQ(dir.Read("KEPT"), "old") << "another name of the old file";
  // Made again, since the first rename used it up.
  dir.Write("NEW", "new");
  EXPECT_EQ(file_system.RenameReplacing(Name(dir / "NEW"), Name(dir / "D.LIS")),
            kAccessDenied);
  EXPECT_EQ(dir.Read("NEW"), "new");
  EXPECT_EQ(
      file_system.RenameReplacing(Name(dir / "MISSING"), Name(dir / "OUT.LIS")),
      kFileNotFound);
}

TEST(Win32FileSystemTest, RemoveRemovesAFile) {
  ScratchDirectory dir;
  dir.Write("A", "a");
  Win32FileSystem file_system;
  EXPECT_EQ(file_system.Remove(Name(dir / "A")), kSuccess);
  EXPECT_FALSE(dir.Exists("A"));
  // A name already gone is reported as not found, not passed over as a success.
  EXPECT_EQ(file_system.Remove(Name(dir / "A")), kFileNotFound);
}

TEST(Win32FileSystemTest, RenameNeverReplaces) {
  ScratchDirectory dir;
  dir.Write("A.TXT", "a");
  dir.Write("B.401", "b");
  dir.Write("FILE", "f");
  ASSERT_TRUE(CreateDirectoryA((dir / "D.401").c_str(), nullptr));
  Win32FileSystem file_system;
  auto rename = [&](const std::string& from, const std::string& to) {
    return file_system.Rename(Name(dir / from), Name(dir / to));
  };
  // A.TXT outlives each refusal, so the same file serves as the source until the last rename,
  // which is the one that may succeed.
  EXPECT_EQ(rename("A.TXT", "B.401"), kAccessDenied);
  EXPECT_EQ(rename("A.TXT", "D.401"), kAccessDenied);
  EXPECT_EQ(dir.Read("A.TXT"), "a");
  EXPECT_EQ(dir.Read("B.401"), "b");
  EXPECT_EQ(rename("MISSING", "C.401"), kFileNotFound);
  EXPECT_EQ(rename("A.TXT", "NODIR\\A.401"), kPathNotFound);
  // FILE exists but is no folder, and this too is a path not found, the same answer as for a
  // folder that is missing.
  EXPECT_EQ(rename("A.TXT", "FILE\\A.401"), kPathNotFound);
  EXPECT_EQ(rename("A.TXT", "A.401"), kSuccess);
  EXPECT_FALSE(dir.Exists("A.TXT"));
  EXPECT_EQ(dir.Read("A.401"), "a");
}

// A second drive, D:, on another volume than the scratch directory: the
// tests under Wine map one to another file system.
bool HasOtherDrive(const ScratchDirectory& dir) {
  // Directories can be identified too, which lets the scratch directory and the root of D: stand
  // for their volumes. Where there is no D:, the second call fails and the answer is false.
  Win32FileSystem file_system;
  FileIdentity here, there;
  return file_system.IdentifyName(Name(dir.path()), &here) == kSuccess &&
         file_system.IdentifyName(PathName("D:\\"), &there) == kSuccess &&
         here.volume != there.volume;
}

TEST(Win32FileSystemTest, RenameToAnotherDriveIsRefusedWith17) {
  ScratchDirectory dir;
  if (!HasOtherDrive(dir)) {
    GTEST_SKIP() << "needs a drive D: on another volume than " << dir.path();
  }
  dir.Write("A.TXT", "a");
  // This name lies outside the scratch directory, so the process id keeps it apart from those of
  // other runs.
  const std::string there =
      "D:\\markconv-" + std::to_string(GetCurrentProcessId()) + ".401";
  Win32FileSystem file_system;
  EXPECT_EQ(file_system.Rename(Name(dir / "A.TXT"), Name(there)),
            kNotSameDevice);
  EXPECT_EQ(dir.Read("A.TXT"), "a");
  EXPECT_EQ(GetFileAttributesA(there.c_str()), INVALID_FILE_ATTRIBUTES)
      << "never copied";
  // Clears the file away should a copy have been made after all, as it would lie on a drive the
  // scratch directory does not cover.
  DeleteFileA(there.c_str());
}

TEST(Win32FileSystemTest, IdentityIsTheVolumeAndTheFileIndex) {
  ScratchDirectory dir;
  dir.Write("A.TXT", "a");
  // The same contents as A.TXT on purpose: two files with equal text must still have different
  // identities.
  dir.Write("B.TXT", "a");
  ASSERT_TRUE(CreateHardLinkA((dir / "LINK.LIS").c_str(),
                              (dir / "A.TXT").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((dir / "D").c_str(), nullptr));
  Win32FileSystem file_system;
  // A failure is recorded with the name, and a default identity returned, since an ASSERT cannot
  // stand in a lambda that returns a value.
  auto identify = [&](const std::string& name) {
    FileIdentity identity;
    EXPECT_EQ(file_system.IdentifyName(Name(dir / name), &identity), kSuccess)
        << name;
    return identity;
  };
  FileIdentity a = identify("A.TXT");
  EXPECT_TRUE(a.regular);
  EXPECT_TRUE(SameFile(a, identify("LINK.LIS")));
  EXPECT_TRUE(SameFile(a, identify("a.txt"))) << "names fold case";
  EXPECT_TRUE(SameFile(a, identify("D\\..\\A.TXT")));
  EXPECT_FALSE(SameFile(a, identify("B.TXT")));
  EXPECT_FALSE(identify("D").regular);

  // The identity through an open handle must agree with the one by name, or a file already open
  // could not be recognised under the name of an output.
  FileHandle file = kNoFile;
  ASSERT_EQ(file_system.OpenForReading(Name(dir / "A.TXT"), &file), kSuccess);
  FileIdentity opened;
  EXPECT_EQ(file_system.Identify(file, &opened), kSuccess);
  EXPECT_TRUE(SameFile(a, opened));
  EXPECT_TRUE(opened.regular);
  EXPECT_EQ(file_system.Close(file), kSuccess);

  FileIdentity device;
  // Identifying a device succeeds, where opening it for reading is refused; the caller learns from
  // regular that it is no file.
  EXPECT_EQ(file_system.IdentifyName(PathName("NUL"), &device), kSuccess);
  EXPECT_FALSE(device.regular);
  FileIdentity missing;
  EXPECT_EQ(file_system.IdentifyName(Name(dir / "MISSING"), &missing),
            kFileNotFound);
  EXPECT_EQ(file_system.IdentifyName(Name(dir / "NODIR\\X"), &missing),
            kPathNotFound);
}

TEST(Win32FileSystemTest, TakesNamesOutsideTheCodePage) {
  ScratchDirectory dir;
  // The stems go from accented Latin through Greek and Japanese to a character beyond the first
  // 65,536. That last one, U+1F600, takes two UTF-16 units, D83D DE00, and four bytes in WTF-8, so
  // the conversion has to join the pair into one.
  const std::wstring stems[] = {
      L"R\u00E9sum\u00E9",
      L"\u0395\u03BB\u03BB\u03AC\u03B4\u03B1",
      L"\u65E5\u672C",
      L"\U0001F600",
  };
  for (const std::wstring& stem : stems) {
    const std::wstring path = Wide(dir) + L"\\" + stem;
    ASSERT_TRUE(MakeFile(path + L".TXT"));
    UseFile(path, L".TXT");
  }
}

TEST(Win32FileSystemTest, TakesANameWithAnUnpairedSurrogate) {
  ScratchDirectory dir;
  // D800 is the first half of a surrogate pair, and the full stop after it is no second half.
  // Strict UTF-8 has no form for it; WTF-8 writes it as the three bytes ED A0 80, and it must come
  // back as the same unit.
  const std::wstring path = Wide(dir) + L"\\L" + wchar_t{0xD800};
  if (!MakeFile(path + L".TXT")) {
    GTEST_SKIP() << "this system makes no name with an unpaired surrogate";
  }
  UseFile(path, L".TXT");
}

TEST(Win32FileSystemTest, TakesPathsLongerThanMaxPath) {
  ScratchDirectory dir;
  // Ten folders of 40 characters: a path of more than 400.
  std::wstring folders;
  // Each step adds 40 letters and a separator: ten of them make 410 characters beyond the scratch
  // path, well over the 260 of MAX_PATH. CreateDirectoryW makes one level at a time, hence a call
  // in each step.
  for (wchar_t letter = L'a'; letter < L'a' + 10; ++letter) {
    folders += std::wstring(40, letter) + L"\\";
    ASSERT_TRUE(CreateDirectoryW(
        (L"\\\\?\\" + Wide(dir) + L"\\" + folders).c_str(), nullptr));
  }
  wchar_t saved[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, saved), 0u);
  // The relative stems start from here. The depth is left to the names, because the path of the
  // current directory is itself bound by MAX_PATH.
  ASSERT_TRUE(SetCurrentDirectoryW(Wide(dir).c_str()));
  std::wstring slashed = folders;
  for (wchar_t& unit : slashed) {
    if (unit == L'\\') unit = L'/';
  }
  // Absolute and relative, with either separator and with . and .. parts.
  const std::wstring stems[] = {
      Wide(dir) + L"\\" + folders + L"ABSOLUTE",
      folders + L"RELATIVE",
      slashed + L"SLASHED",
      L".\\" + folders + L"..\\" + std::wstring(40, L'j') + L"\\DOTTED",
  };
  for (const std::wstring& stem : stems) {
    // The same file in the form that Windows takes literally: the known folder, then what follows
    // the last separator of either kind, such as DOTTED. All four stems lead to this one folder;
    // the dotted one steps out of the folder of j's and back into it.
    const std::wstring literal = L"\\\\?\\" + Wide(dir) + L"\\" + folders +
                                 stem.substr(stem.find_last_of(L"\\/") + 1);
    ASSERT_TRUE(MakeFile(literal + L".TXT"));
    UseFile(stem, L".TXT");
    // Looked up under the literal path, to show that the files landed in the deep folder and not
    // where a name cut short or resolved otherwise would lead.
    EXPECT_TRUE(Exists(literal + L".401"));
    EXPECT_TRUE(Exists(literal + L".LIS"));
  }
  // The current directory belongs to the whole process, so later tests would feel the change;
  // besides, Windows does not remove a directory that is a process's current one.
  SetCurrentDirectoryW(saved);
}

TEST(Win32FileSystemTest, RefusesANameThatIsNotWtf8With3) {
  ScratchDirectory dir;
  dir.Write("A.TXT", "a");
  Win32FileSystem file_system;
  // The byte FF occurs nowhere in WTF-8, so this name has no wide form and cannot reach Windows at
  // all. The folder before it is real, which leaves the byte as the reason for the refusal.
  const PathName bad = NameOf(dir.path() + "\\\xFF.TXT");
  FileHandle file = kNoFile;
  FileIdentity identity;
  EXPECT_EQ(file_system.OpenForReading(bad, &file), kPathNotFound);
  EXPECT_EQ(file_system.CreateNew(bad, {}, &file), kPathNotFound);
  // No file is handed over, so the answer has to come from the name alone.
  EXPECT_EQ(file_system.CopyPermissions(bad, {}, kNoFile), kPathNotFound);
  EXPECT_EQ(file_system.IdentifyName(bad, &identity), kPathNotFound);
  EXPECT_EQ(file_system.Rename(Name(dir / "A.TXT"), bad), kPathNotFound);
  EXPECT_EQ(file_system.Rename(bad, Name(dir / "B.TXT")), kPathNotFound);
  EXPECT_EQ(file_system.RenameReplacing(Name(dir / "A.TXT"), bad),
            kPathNotFound);
  EXPECT_EQ(file_system.RenameReplacing(bad, Name(dir / "B.TXT")),
            kPathNotFound);
  EXPECT_EQ(file_system.Remove(bad), kPathNotFound);
  // The good source of the two-name calls is untouched: a bad target is refused before anything is
  // moved.
  EXPECT_EQ(dir.Read("A.TXT"), "a");
}

TEST(Win32FileSystemTest, ReadsAndWritesLargeBlocksWhole) {
  ScratchDirectory dir;
  std::string data(3 << 20, 'x');
  // Line feeds at 0, 4093, 8186 and so on, 769 in 3,145,728 bytes. As 4093 is 3 short of 4096,
  // they fall at shifting places in blocks of that size. A translation to CR LF would lengthen the
  // file by 769 bytes.
  for (size_t i = 0; i < data.size(); i += 4093) data[i] = '\n';
  Win32FileSystem file_system;
  FileHandle file = kNoFile;
  ASSERT_EQ(file_system.CreateNew(Name(dir / "BIG"), {}, &file), kSuccess);
  size_t written = 0;
  EXPECT_EQ(file_system.Write(file, data.data(), data.size(), &written),
            kSuccess);
  EXPECT_EQ(written, data.size());
  EXPECT_EQ(file_system.Close(file), kSuccess);
  // Besides giving the final name, this closes the handle held without sharing, which the reads
  // below need.
  ASSERT_EQ(
      file_system.RenameReplacing(Name(dir / "BIG"), Name(dir / "BIG.OUT")),
      kSuccess);
  EXPECT_EQ(dir.Read("BIG.OUT"), data) << "no text-mode translation";

  ASSERT_EQ(file_system.OpenForReading(Name(dir / "BIG.OUT"), &file), kSuccess);
  // One byte more than was written. After all the data there is still room to ask for a byte, so
  // the end shows as a count of 0, and a file that is too long shows as a longer result.
  std::string back(data.size() + 1, '\0');
  size_t total = 0, got = 0;
  do {
    // A read may give less than was asked for, so the parts are gathered at total until a read
    // gives nothing or the buffer is full.
    ASSERT_EQ(
        file_system.Read(file, back.data() + total, back.size() - total, &got),
        kSuccess);
    total += got;
  } while (got > 0 && total < back.size());
  EXPECT_EQ(file_system.Close(file), kSuccess);
  EXPECT_EQ(back.substr(0, total), data);
}

}  // namespace

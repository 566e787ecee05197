/*
 * Runs ConvertFile against an in-memory file system and a recording console, then compares what is
 * left: names, bytes, permission bits and the lines shown. A test first adds files, then may
 * inject a fault by operation and name or plan a change for the middle of a run, and only then
 * converts, since both must be in place before the step they strike. Tests of a single scene share
 * the fixture's file system and console; those that walk a table of cases build a new pair for
 * each case, so that nothing carries over. Conversions that fail after the rename show no line, so
 * their tests check for an empty console and look at the files instead.
 */
#include "converter/convert_file.h"

#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/support/conversion_model.h"
#include "testing/support/each_kernel.h"
#include "testing/support/memory_file_system.h"
#include "testing/support/path_names.h"
#include "testing/support/random_text.h"
#include "testing/support/recording_console.h"

namespace {

using Lines = std::vector<std::string>;
using Operation = MemoryFileSystem::Operation;

// A mark such as @AN@ comes out as #AN#, one character for one, so these texts and their
// translations have the same length. Each line already ends in CR LF, which means the conversion
// adds no line end of its own.
const char kReport[] = "Date @DD@.@DM@.@DY@\r\nTotal @TN@\r\n";
const char kReportConverted[] = "Date #DD#.#DM#.#DY#\r\nTotal #TN#\r\n";
const char kText[] = "Dear @AN@\r\n";
const char kConverted[] = "Dear #AN#\r\n";
const char kOldBackup[] = "old backup\r\n";
const char kOther[] = "another file\r\n";

class ConvertFileTest : public ::testing::Test {
 protected:
  // The count of open files is checked after each call, so paths that give up early are held to
  // closing the source as much as those that convert. A test that calls ConvertFile on a file
  // system of its own gets no such check unless it makes one.
  void Convert(const std::string& name) {
    ConvertFile(NameOf(name), file_system_, console_);
    EXPECT_EQ(file_system_.open_files(), 0) << "no file stays open";
  }

  // GoogleTest builds a new fixture for each test, so both start empty. Within a test they live
  // on: after two Convert calls console_.lines holds the lines of both, in order.
  MemoryFileSystem file_system_;
  RecordingConsole console_;
};

TEST_F(ConvertFileTest, KeepsTheFileAsBackupAndWritesTheTranslation) {
  file_system_.AddFile("REPORT.TXT", kReport);
  Convert("REPORT.TXT");
  // The parentheses keep the comma between the braces from splitting the macro's arguments. A
  // Lines of one name has no such comma and goes without them.
  EXPECT_EQ(file_system_.Names(), (Lines{"REPORT.401", "REPORT.LIS"}));
  EXPECT_EQ(file_system_.Contents("REPORT.401"), kReport);
  EXPECT_EQ(file_system_.Contents("REPORT.LIS"), kReportConverted);
  // The mode at creation belongs to the file, not to the name: it was made under a name for new
  // files and is asked for here under the name it was renamed to. Checking only the final mode
  // would miss a file that was open to others while the text went in.
  EXPECT_EQ(file_system_.CreatedMode("REPORT.LIS"),
            MemoryFileSystem::kNewFileMode)
      << "owner-only until it has the named file's bits";
  EXPECT_EQ(file_system_.Mode("REPORT.LIS"), MemoryFileSystem::kFileMode);
  EXPECT_EQ(console_.lines, Lines{"File REPORT.TXT Converted."});
}

TEST_F(ConvertFileTest, AnEarlierOutputIsReplacedWholeAndLendsItsBits) {
  // Another name of the earlier output keeps what it had: the output name is
  // replaced, not written into.
  file_system_.AddFile("REPORT.TXT", kReport);
  file_system_.AddFile("REPORT.LIS", "earlier output\r\n");
  file_system_.SetMode("REPORT.LIS", 0640);
  // A hard link makes KEPT.LIS a second name of the same file. Had the translation been written
  // into REPORT.LIS, the bytes under KEPT.LIS would have changed with it.
  file_system_.AddLink("REPORT.LIS", "KEPT.LIS");
  Convert("REPORT.TXT");
  EXPECT_EQ(console_.lines, Lines{"File REPORT.TXT Converted."});
  EXPECT_EQ(file_system_.Contents("REPORT.LIS"), kReportConverted);
  EXPECT_EQ(file_system_.Mode("REPORT.LIS"), 0640);
  EXPECT_EQ(file_system_.Contents("KEPT.LIS"), "earlier output\r\n");
  EXPECT_EQ(file_system_.Names(),
            (Lines{"KEPT.LIS", "REPORT.401", "REPORT.LIS"}));
}

TEST_F(ConvertFileTest, TheNewFileTakesTheFirstNameNoFileHas) {
  // Files of the user's under the first two names are left as they are.
  file_system_.AddFile("R.TXT", kText);
  file_system_.AddFile("R.$$$", "mine");
  // A symbolic link that leads nowhere still takes its name. Creating through it would make the
  // file NOWHERE, so the new file must pass on to a third name, as it does for R.$$$.
  file_system_.AddSymbolicLink("NOWHERE", "R.$01");
  Convert("R.TXT");
  EXPECT_EQ(console_.lines, Lines{"File R.TXT Converted."});
  EXPECT_EQ(file_system_.Contents("R.LIS"), "Dear #AN#\r\n");
  EXPECT_EQ(file_system_.Contents("R.$$$"), "mine");
  EXPECT_TRUE(file_system_.IsSymbolicLink("R.$01"));
  EXPECT_EQ(file_system_.Names(), (Lines{"R.$$$", "R.$01", "R.401", "R.LIS"}));
}

TEST_F(ConvertFileTest, WithEveryNewFileNameTakenNothingIsWritten) {
  file_system_.AddFile("R.TXT", kText);
  file_system_.AddFile("R.LIS", "earlier");
  file_system_.AddFile("R.$$$", "");
  // The loop spells the number with two digits, so 7 gives R.$07 and 42 gives R.$42. With R.$$$
  // that makes 100 taken names, enough for MakeNewFile to run out and hand back kFileExists.
  for (int i = 1; i < 100; ++i) {
    file_system_.AddFile(std::string("R.$") + static_cast<char>('0' + i / 10) +
                             static_cast<char>('0' + i % 10),
                         "");
  }
  const size_t names = file_system_.Names().size();
  Convert("R.TXT");
  EXPECT_TRUE(console_.lines.empty());
  EXPECT_EQ(file_system_.Contents("R.401"), kText);
  EXPECT_EQ(file_system_.Contents("R.LIS"), "earlier");
  // There are 102 names before and after, since R.TXT only becomes R.401. When no new file could
  // be made, WriteOutput returns before it reaches Remove; otherwise it would delete the last name
  // it tried, which is someone else's file.
  EXPECT_EQ(file_system_.Names().size(), names);
}

TEST_F(ConvertFileTest, ANewFileRefusedForWantOfPermissionEndsTheTrying) {
  // Only a taken name sends the new file to the next name.
  file_system_.AddFile("R.TXT", kText);
  // MakeNewFile goes on only while the code is kFileExists. With kAccessDenied it stops at the
  // first name, so no R.$01 appears, although that name is free.
  file_system_.Inject({.operation = Operation::kCreateNew,
                       .name = "R.$$$",
                       .code = kAccessDenied});
  Convert("R.TXT");
  EXPECT_TRUE(console_.lines.empty());
  EXPECT_EQ(file_system_.Names(), Lines{"R.401"});
}

TEST_F(ConvertFileTest, CutsThenTranslatesEachLine) {
  // 253 characters and "@U" fill the 255 that a line may have, so the cut drops "N@" and leaves
  // half a mark. Were marks translated before the cut, the line would end in "#U" instead.
  const std::string x253(253, 'x');
  // The table shows what ends a line and a text. A lone CR ends a line and comes out as CR LF,
  // while a lone LF is an ordinary character: the unix text is one line with CR LF added after its
  // last LF. The byte 0x1A ends the text, so the second @C@ is dropped and the first still gets
  // its line end.
  struct Case {
    std::string contents;
    std::string output;
  } cases[] = {
      {"no end @UN@", "no end #UN#\r\n"},
      {"A\rB\r\n", "A\r\nB\r\n"},
      {"unix @UN@\nlines @UF@\n", "unix #UN#\nlines #UF#\n\r\n"},
      {"@C@\x1a"
       "@C@\r\n",
       "#C#\r\n"},
      // Cut after 255 bytes to the x and "@U": nothing left to translate.
      {x253 + "@UN@\r\n@UN@", x253 + "@U\r\n#UN#\r\n"},
      {std::string(300, 'y') + "\r\n", std::string(255, 'y') + "\r\n"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem file_system;
    RecordingConsole console;
    file_system.AddFile("T.TXT", c.contents);
    ConvertFile(PathName("T.TXT"), file_system, console);
    EXPECT_EQ(file_system.Contents("T.LIS"), c.output) << c.contents;
    EXPECT_EQ(file_system.Contents("T.401"), c.contents);
    EXPECT_EQ(console.lines, Lines{"File T.TXT Converted."});
  }
}

// ConvertFile with each kernel the processor runs, against the simple model
// of the rules.
class ConvertFileKernelsTest : public EachKernelTest {};

TEST_P(ConvertFileKernelsTest, GivesTheBytesOfTheSimpleModel) {
  // A fixed seed gives the same texts on each run and for each kernel, so a failure can be
  // repeated from the text number it prints. Of the 40 texts, n = 5, 11, 17, 23, 29 and 35 have
  // defects set to 100; the others draw 0 to 3.
  std::mt19937 random(1401);
  for (int n = 0; n < 40; ++n) {
    // Sizes that put line ends at every place of the read blocks; texts of
    // plain lines, of a few defects, and of defects on every line, which are
    // shaped rather than passed through.
    int defects = n % 6 == 5 ? 100 : static_cast<int>(random() % 4);
    std::string text =
        RandomText(random, random() % 700000, defects, n % 4 == 0);
    MemoryFileSystem file_system;
    RecordingConsole console;
    file_system.AddFile("R.TXT", text);
    ConvertFile(PathName("R.TXT"), file_system, console);
    // ASSERT ends the run at the first text that differs, for the checks after it would tell
    // nothing new. The model works out the expected bytes from the same input by itself, so no
    // expected output is stored.
    ASSERT_EQ(file_system.Contents("R.LIS"), ConvertTextByModel(text))
        << "text " << n << " of " << text.size() << " bytes";
    EXPECT_EQ(file_system.Contents("R.401"), text);
    EXPECT_EQ(console.lines, Lines{"File R.TXT Converted."});
  }
}

// A TEST_P runs only once it is instantiated: here once for each kernel that EachKernel gives,
// with KernelParamName putting the kernel into the test's name.
INSTANTIATE_TEST_SUITE_P(Kernels, ConvertFileKernelsTest, EachKernel(),
                         KernelParamName);

TEST_F(ConvertFileTest, EmptyFilesGiveAnEmptyOutput) {
  file_system_.AddFile("EMPTY.TXT", "");
  file_system_.AddFile("CTRLZ.TXT",
                       "\x1a"
                       "text\r\n");
  Convert("EMPTY.TXT");
  Convert("CTRLZ.TXT");
  // Existence is checked on its own because Contents gives an empty string for a missing file too,
  // so the next check alone could not tell an empty output from none.
  EXPECT_TRUE(file_system_.Exists("EMPTY.LIS"));
  EXPECT_EQ(file_system_.Contents("EMPTY.LIS"), "");
  EXPECT_EQ(file_system_.Contents("CTRLZ.LIS"), "");
  EXPECT_EQ(file_system_.Contents("CTRLZ.401"),
            "\x1a"
            "text\r\n");
  EXPECT_EQ(console_.lines,
            (Lines{"File EMPTY.TXT Converted.", "File CTRLZ.TXT Converted."}));
}

TEST_F(ConvertFileTest, PassesOverWhatCannotBeOpened) {
  file_system_.AddDirectory("DIR.TXT");
  file_system_.AddSpecial("FIFO.TXT", MemoryFileSystem::Kind::kFifo);
  file_system_.AddSpecial("NULL.TXT", MemoryFileSystem::Kind::kDevice);
  // AddSymbolicLink takes the target first and the new name second, as AddLink does. TOFIFO.TXT
  // leads to something that is not a regular file and must be passed over like the FIFO itself.
  file_system_.AddSymbolicLink("FIFO.TXT", "TOFIFO.TXT");
  file_system_.AddFile("LOCKED.TXT", "x");
  file_system_.Inject({.operation = Operation::kOpenForReading,
                       .name = "LOCKED.TXT",
                       .code = kAccessDenied});
  file_system_.AddFile("UNKNOWN.TXT", "x");
  // This file opens, and only the look at the open file fails. ConvertInFolder then has a handle
  // to give back, which the count in Convert checks; the other names here are turned away in the
  // same silence.
  file_system_.Inject({.operation = Operation::kIdentify,
                       .name = "UNKNOWN.TXT",
                       .code = kGeneralFailure});
  const Lines names = file_system_.Names();
  for (const char* name : {"MISSING.TXT", "DIR.TXT", "FIFO.TXT", "NULL.TXT",
                           "TOFIFO.TXT", "LOCKED.TXT", "UNKNOWN.TXT"}) {
    Convert(name);
  }
  EXPECT_TRUE(console_.lines.empty());
  EXPECT_EQ(file_system_.Names(), names);
}

TEST_F(ConvertFileTest, TheFirstLookIsWhatIsReadOnceRenamed) {
  // The named file stays open from the first look and is read through it as
  // the backup; a reading fault there is a fault of the backup's.
  file_system_.AddFile("REPORT.TXT", kReport);
  // By the time the text is read the file is called REPORT.401, yet the fault is set on
  // REPORT.TXT, the name it was opened under. A conversion that opened the backup anew would read
  // under REPORT.401 and miss this fault.
  file_system_.Inject({.operation = Operation::kRead,
                       .name = "REPORT.TXT",
                       .code = 154,
                       .at_byte = 10});
  Convert("REPORT.TXT");
  EXPECT_TRUE(console_.lines.empty());
  EXPECT_EQ(file_system_.Names(), Lines{"REPORT.401"});
  EXPECT_EQ(file_system_.Contents("REPORT.401"), kReport);
}

TEST_F(ConvertFileTest, ClosingTheFileReadDecidesOnlyAConversion) {
  // Where nothing comes of the file, a failed close changes nothing; where
  // it was converted, the conversion fails.
  file_system_.AddFile("R.TXT", kText);
  // The directory makes LookAtOutput answer kAstray, so R.TXT is closed with its result thrown
  // away and the refusal shows 5, not the 6 of the close. S.TXT gets as far as WriteOutput, where
  // the same 6 counts as a failure and the new file is removed, so no line is shown.
  file_system_.AddDirectory("R.LIS");
  file_system_.AddFile("S.TXT", kText);
  for (const char* name : {"R.TXT", "S.TXT"}) {
    file_system_.Inject(
        {.operation = Operation::kClose, .name = name, .code = 6});
  }
  Convert("R.TXT");
  Convert("S.TXT");
  EXPECT_EQ(console_.lines, Lines{"cannot continue, error renaming #5"});
  EXPECT_EQ(file_system_.Contents("R.TXT"), kText);
  EXPECT_EQ(file_system_.Contents("S.401"), kText);
  EXPECT_FALSE(file_system_.Exists("S.LIS"));
}

TEST_F(ConvertFileTest, ARenameFailureIsShownAndNothingElseHappens) {
  // Code 5 is left out on purpose: from the rename it means that the backup name is taken, and the
  // file is then converted where it is. The other codes stop the conversion before a new file is
  // made, and the number is shown as it came, 152 included.
  for (int code :
       {kFileNotFound, kPathNotFound, kNotSameDevice, kWriteProtected, 152}) {
    MemoryFileSystem file_system;
    RecordingConsole console;
    file_system.AddFile("REPORT.TXT", kReport);
    file_system.Inject(
        {.operation = Operation::kRename, .name = "REPORT.TXT", .code = code});
    ConvertFile(PathName("REPORT.TXT"), file_system, console);
    EXPECT_EQ(console.lines, Lines{"cannot continue, error renaming #" +
                                   std::to_string(code)});
    EXPECT_EQ(file_system.Names(), Lines{"REPORT.TXT"});
    EXPECT_EQ(file_system.Contents("REPORT.TXT"), kReport);
  }
}

TEST_F(ConvertFileTest, WithABackupInPlaceTheNamedFileIsConverted) {
  file_system_.AddFile("REPORT.401", "old @UN@\r\n");
  file_system_.AddFile("REPORT.TXT", "new @UN@\r\n");
  file_system_.AddFile("REPORT.DOC", "doc @UF@\r\n");
  Convert("REPORT.TXT");
  EXPECT_EQ(file_system_.Contents("REPORT.LIS"), "new #UN#\r\n");
  // Both names derive the same output and the same backup name, so the second conversion replaces
  // the first one's REPORT.LIS. The backup refuses both renames and keeps its old bytes.
  Convert("REPORT.DOC");
  EXPECT_EQ(file_system_.Contents("REPORT.LIS"), "doc #UF#\r\n");
  EXPECT_EQ(file_system_.Contents("REPORT.401"), "old @UN@\r\n");
  EXPECT_EQ(file_system_.Contents("REPORT.TXT"), "new @UN@\r\n");
  EXPECT_EQ(file_system_.Contents("REPORT.DOC"), "doc @UF@\r\n");
  EXPECT_EQ(console_.lines, (Lines{"File REPORT.TXT Converted.",
                                   "File REPORT.DOC Converted."}));
}

TEST_F(ConvertFileTest, NeverCreatesTheOutputOverTheFileItConverts) {
  // A named X.LIS whose X.401 exists would be read and emptied at once.
  file_system_.AddFile("X.401", "backup\r\n");
  file_system_.AddFile("X.LIS", "only copy @UN@\r\n");
  // A hard link: the output name is another name of the named file.
  file_system_.AddFile("Y.TXT", "linked @UN@\r\n");
  file_system_.AddLink("Y.TXT", "Y.LIS");
  // The output name derived from X.LIS is X.LIS itself, and Y.LIS has the identity of Y.TXT. In
  // both cases LookAtOutput finds the named file and refuses with code 5 before the rename, which
  // is why no Y.401 appears.
  Convert("X.LIS");
  Convert("Y.TXT");
  EXPECT_EQ(console_.lines, (Lines{"cannot continue, error renaming #5",
                                   "cannot continue, error renaming #5"}));
  EXPECT_EQ(file_system_.Names(), (Lines{"X.401", "X.LIS", "Y.LIS", "Y.TXT"}));
  EXPECT_EQ(file_system_.Contents("X.401"), "backup\r\n");
  EXPECT_EQ(file_system_.Contents("X.LIS"), "only copy @UN@\r\n");
  EXPECT_EQ(file_system_.Contents("Y.TXT"), "linked @UN@\r\n");
}

// What the output name leads to, set up beside R.TXT, and what happens.
struct OutputCase {
  const char* what;
  // Runs after R.TXT has been added and before the conversion, so a case can link to the named
  // file. The lambdas in the table capture nothing, which lets them convert to this plain function
  // pointer.
  void (*set_up)(MemoryFileSystem&);
  // Refused before the rename, with the line and nothing touched; otherwise
  // converted, and the output name is a file of its own.
  bool refused_before_rename;
};

// With R.401 present the rename is refused with code 5 and R.TXT is converted in place. The test
// tells these cases from the others by finding exactly these bytes under R.401.
void AddOldBackup(MemoryFileSystem& file_system) {
  file_system.AddFile("R.401", kOldBackup);
}

const OutputCase kOutputCases[] = {
    {"a symbolic link to the backup name, before there is a backup",
     [](MemoryFileSystem& fs) { fs.AddSymbolicLink("R.401", "R.LIS"); }, false},
    {"a chain of links to the backup name, before there is a backup",
     [](MemoryFileSystem& fs) {
       // The links run R.LIS to L2 to L1 to R.401, which does not exist yet, so the look finds
       // nothing. The rename then creates R.401 and the chain comes to life: writing through R.LIS
       // at that point would overwrite the backup.
       fs.AddSymbolicLink("L2", "R.LIS");
       fs.AddSymbolicLink("L1", "L2");
       fs.AddSymbolicLink("R.401", "L1");
     },
     false},
    {"a symbolic link to an older backup",
     [](MemoryFileSystem& fs) {
       AddOldBackup(fs);
       fs.AddSymbolicLink("R.401", "R.LIS");
     },
     false},
    {"a chain of links to an older backup",
     [](MemoryFileSystem& fs) {
       AddOldBackup(fs);
       fs.AddSymbolicLink("L1", "R.LIS");
       fs.AddSymbolicLink("R.401", "L1");
     },
     false},
    {"a hard link to an older backup",
     [](MemoryFileSystem& fs) {
       AddOldBackup(fs);
       fs.AddLink("R.401", "R.LIS");
     },
     false},
    {"a hard link to another file",
     [](MemoryFileSystem& fs) {
       fs.AddFile("OTHER", kOther);
       fs.AddLink("OTHER", "R.LIS");
     },
     false},
    {"a symbolic link to another file",
     [](MemoryFileSystem& fs) {
       fs.AddFile("OTHER", kOther);
       fs.AddSymbolicLink("OTHER", "R.LIS");
     },
     false},
    {"a symbolic link to a read-only file",
     [](MemoryFileSystem& fs) {
       // Only the file a link leads to is read-only here, and the conversion goes through, since
       // the link itself is what gets replaced. A read-only file that stands under the output name
       // itself makes the conversion fail.
       fs.AddFile("OTHER", kOther, /*read_only=*/true);
       fs.AddSymbolicLink("OTHER", "R.LIS");
     },
     false},
    {"a symbolic link that leads nowhere",
     [](MemoryFileSystem& fs) { fs.AddSymbolicLink("NOWHERE", "R.LIS"); },
     false},
    {"a symbolic link to the named file",
     [](MemoryFileSystem& fs) { fs.AddSymbolicLink("R.TXT", "R.LIS"); }, true},
    {"a hard link to the named file",
     [](MemoryFileSystem& fs) { fs.AddLink("R.TXT", "R.LIS"); }, true},
    {"a directory", [](MemoryFileSystem& fs) { fs.AddDirectory("R.LIS"); },
     true},
    {"a FIFO",
     [](MemoryFileSystem& fs) {
       // A FIFO is not a regular file, so LookAtOutput gives kAstray. The named file must still be
       // under its own name afterwards, as the refusal comes before the rename.
       fs.AddSpecial("R.LIS", MemoryFileSystem::Kind::kFifo);
     },
     true},
    {"a symbolic link to a device",
     [](MemoryFileSystem& fs) {
       fs.AddSpecial("NULL", MemoryFileSystem::Kind::kDevice);
       fs.AddSymbolicLink("NULL", "R.LIS");
     },
     true},
};

TEST_F(ConvertFileTest, TheOutputNameIsReplacedNeverFollowed) {
  for (const OutputCase& c : kOutputCases) {
    MemoryFileSystem file_system;
    RecordingConsole console;
    file_system.AddFile("R.TXT", kText);
    c.set_up(file_system);
    // Asked before the conversion, because afterwards R.401 exists in the cases without an older
    // backup too. The answer decides where the named file's text is looked for: under R.TXT if it
    // was converted in place, otherwise under R.401.
    const bool old_backup = file_system.Exists("R.401") &&
                            file_system.Contents("R.401") == kOldBackup;
    const bool other = file_system.Exists("OTHER");
    const Lines names = file_system.Names();
    ConvertFile(PathName("R.TXT"), file_system, console);
    EXPECT_EQ(file_system.open_files(), 0) << c.what;
    if (c.refused_before_rename) {
      EXPECT_EQ(console.lines, Lines{"cannot continue, error renaming #5"})
          << c.what;
      EXPECT_EQ(file_system.Names(), names) << c.what;
      EXPECT_EQ(file_system.Contents("R.TXT"), kText) << c.what;
      continue;
    }
    EXPECT_EQ(console.lines, Lines{"File R.TXT Converted."}) << c.what;
    EXPECT_FALSE(file_system.IsSymbolicLink("R.LIS")) << c.what;
    EXPECT_EQ(file_system.Contents("R.LIS"), kConverted) << c.what;
    // The named file, under its name or as the backup; an older backup and
    // the file a link led to, as they were.
    EXPECT_EQ(file_system.Contents(old_backup ? "R.TXT" : "R.401"), kText)
        << c.what;
    if (old_backup) {
      EXPECT_EQ(file_system.Contents("R.401"), kOldBackup) << c.what;
    }
    if (other) {
      EXPECT_EQ(file_system.Contents("OTHER"), kOther) << c.what;
    }
    // Opening R.LIS for writing through its dangling link would have created NOWHERE. For the
    // other cases the name was never there and the check costs nothing.
    EXPECT_FALSE(file_system.Exists("NOWHERE")) << c.what;
    EXPECT_FALSE(file_system.Exists("R.$$$")) << c.what;
  }
}

TEST_F(ConvertFileTest, AnOutputNameThatCannotBeLookedAtIsNeverFollowed) {
  // The look at the output name before the rename fails; the output name is
  // replaced all the same, and what it led to keeps its bytes.
  struct Case {
    const char* what;
    void (*set_up)(MemoryFileSystem&);
    // With R.401 taken the named file stays at R.TXT; without it, the text moves to R.401. The
    // third case therefore looks there, although its link was made to R.TXT.
    const char* kept;  // the name whose bytes must stay
    const char* text;
  } cases[] = {
      {"a hard link to the named file",
       [](MemoryFileSystem& fs) {
         AddOldBackup(fs);
         fs.AddLink("R.TXT", "R.LIS");
       },
       "R.TXT", kText},
      {"a hard link to an older backup",
       [](MemoryFileSystem& fs) {
         AddOldBackup(fs);
         fs.AddLink("R.401", "R.LIS");
       },
       "R.401", kOldBackup},
      {"a hard link to the named file, without a backup",
       [](MemoryFileSystem& fs) { fs.AddLink("R.TXT", "R.LIS"); }, "R.401",
       kText},
  };
  for (const Case& c : cases) {
    MemoryFileSystem file_system;
    RecordingConsole console;
    file_system.AddFile("R.TXT", kText);
    c.set_up(file_system);
    // A failure other than a name not found makes LookAtOutput answer kFile, so the conversion
    // goes on without knowing that R.LIS may be the named file. The bytes survive because the
    // final rename replaces the name R.LIS and leaves the other hard link alone.
    file_system.Inject({.operation = Operation::kIdentifyName,
                        .name = "R.LIS",
                        .code = kGeneralFailure});
    ConvertFile(PathName("R.TXT"), file_system, console);
    EXPECT_EQ(console.lines, Lines{"File R.TXT Converted."}) << c.what;
    EXPECT_EQ(file_system.Contents(c.kept), c.text) << c.what;
    EXPECT_EQ(file_system.Contents("R.LIS"), kConverted) << c.what;
    EXPECT_EQ(file_system.open_files(), 0) << c.what;
  }
}

TEST_F(ConvertFileTest, WhereCaseIsFoldedEverySpellingIsTheSameFile) {
  // Each spelling has an identity of its own here, as on exFAT through FUSE.
  file_system_.FoldCase();
  // With the backup name taken, x.lis itself would be read, and x.LIS is it.
  file_system_.AddFile("x.401", kOldBackup);
  file_system_.AddFile("x.lis", kText);
  // Without a backup, y.lis is renamed first: y.LIS is then a new file.
  file_system_.AddFile("y.lis", "y @UN@");
  // The earlier output of R.TXT, spelled otherwise, is its output still; a
  // backup spelled otherwise refuses the rename.
  file_system_.AddFile("R.TXT", kText);
  file_system_.AddFile("r.lis", "old output");
  file_system_.AddFile("S.TXT", "s @UN@");
  file_system_.AddFile("s.401", kOldBackup);
  // The identities of x.lis and x.LIS differ, so SameFile cannot stop this one. The rename is
  // refused because x.401 exists, and then the comparison without regard to case takes x.LIS for
  // the named file and gives up in silence. That is why the expected lines start with y.lis.
  Convert("x.lis");
  Convert("y.lis");
  Convert("R.TXT");
  Convert("S.TXT");
  EXPECT_EQ(console_.lines,
            (Lines{"File y.lis Converted.", "File R.TXT Converted.",
                   "File S.TXT Converted."}));
  EXPECT_EQ(file_system_.Contents("x.lis"), kText);
  EXPECT_EQ(file_system_.Contents("x.401"), kOldBackup);
  EXPECT_EQ(file_system_.Contents("y.401"), "y @UN@");
  EXPECT_EQ(file_system_.Contents("y.LIS"), "y #UN#\r\n");
  EXPECT_EQ(file_system_.Contents("r.lis"), "Dear #AN#\r\n");
  EXPECT_EQ(file_system_.Contents("R.401"), kText);
  EXPECT_EQ(file_system_.Contents("S.TXT"), "s @UN@");
  EXPECT_EQ(file_system_.Contents("s.401"), kOldBackup);
  EXPECT_EQ(file_system_.Contents("S.LIS"), "s #UN#\r\n");
}

TEST_F(ConvertFileTest, AnInPlaceConversionNeedsNoLookAtTheBackup) {
  // The backup that refused the rename is never written, whatever leads to
  // it, so whether a look at it fails does not matter.
  file_system_.AddFile("R.401", kOldBackup);
  file_system_.AddFile("R.TXT", kText);
  // WriteOutput looks a name up again only when the named file is its own backup, and then it
  // looks at the named file's name. R.TXT is not R.401, so this fault is never met.
  file_system_.Inject({.operation = Operation::kIdentifyName,
                       .name = "R.401",
                       .code = kGeneralFailure});
  Convert("R.TXT");
  EXPECT_EQ(console_.lines, Lines{"File R.TXT Converted."});
  EXPECT_EQ(file_system_.Contents("R.LIS"), kConverted);
  EXPECT_EQ(file_system_.Contents("R.401"), kOldBackup);
  EXPECT_EQ(file_system_.Contents("R.TXT"), kText);
}

TEST_F(ConvertFileTest, AReadOnlyOutputFailsTheConversionSilently) {
  file_system_.AddFile("REPORT.TXT", kReport);
  // The refusal comes only after REPORT.TXT has been renamed, so the text is found under
  // REPORT.401 while the old output stays. NEXT.TXT shows that one failure does not stop the next
  // conversion.
  file_system_.AddFile("REPORT.LIS", "old output", /*read_only=*/true);
  file_system_.AddFile("NEXT.TXT", "@T@\r\n");
  Convert("REPORT.TXT");
  Convert("NEXT.TXT");
  EXPECT_EQ(file_system_.Contents("REPORT.401"), kReport);
  EXPECT_EQ(file_system_.Contents("REPORT.LIS"), "old output");
  EXPECT_EQ(file_system_.Contents("NEXT.LIS"), "#T#\r\n");
  EXPECT_EQ(console_.lines, Lines{"File NEXT.TXT Converted."});
  EXPECT_EQ(file_system_.Names(),
            (Lines{"NEXT.401", "NEXT.LIS", "REPORT.401", "REPORT.LIS"}));
}

// A text of many lines, so that failures can fall into any block.
std::string LongText(std::string* converted, int lines = 4000) {
  std::string text;
  converted->clear();
  for (int i = 0; i < lines; ++i) {
    std::string n = std::to_string(i);
    text += "Line " + n + " @UN@ and @CT@ " + std::string(i % 40, '-') + "\r\n";
    *converted +=
        "Line " + n + " #UN# and #CT# " + std::string(i % 40, '-') + "\r\n";
  }
  return text;
}

// Converts the text once for each fault, without and with an earlier output, and expects the same
// end each time: the text whole under BIG.401, BIG.LIS as it was or still missing, and no BIG.$$$.
// Faults on the source are set on BIG.TXT, the name it was opened under, and those on the new file
// on BIG.$$$.
void FailuresKeepTheBackupWholeAndTheOutputNameAsItWas(
    const std::string& text, const std::string& converted) {
  struct Case {
    const char* what;
    MemoryFileSystem::Fault fault;
  } cases[] = {
      {"making the new file",
       {.operation = Operation::kCreateNew, .name = "BIG.$$$", .code = 3}},
      {"looking at the earlier output",
       {.operation = Operation::kCopyPermissions,
        .name = "BIG.LIS",
        .code = 162}},
      {"reading at the start",
       {.operation = Operation::kRead, .name = "BIG.TXT", .code = 154}},
      {"reading in the middle",
       {.operation = Operation::kRead,
        .name = "BIG.TXT",
        .code = 154,
        .at_byte = 100000}},
      {"reading at the end",
       {.operation = Operation::kRead,
        .name = "BIG.TXT",
        .code = 154,
        .at_byte = text.size()}},
      {"writing",
       {.operation = Operation::kWrite, .name = "BIG.$$$", .at_byte = 70000}},
      {"writing in the middle",
       {.operation = Operation::kWrite,
        .name = "BIG.$$$",
        .at_byte = converted.size() / 2}},
      {"a full disk",
       {.operation = Operation::kWrite,
        .name = "BIG.$$$",
        .at_byte = 70001,
        .short_write = true}},
      {"a full disk at the last block",
       {.operation = Operation::kWrite,
        .name = "BIG.$$$",
        .at_byte = converted.size() - 1,
        .short_write = true}},
      {"a disk that takes nothing and says nothing",
       {.operation = Operation::kWrite,
        .name = "BIG.$$$",
        .at_byte = 70001,
        .silently_full = true}},
      {"closing the backup",
       {.operation = Operation::kClose, .name = "BIG.TXT", .code = 6}},
      {"closing the new file",
       {.operation = Operation::kClose, .name = "BIG.$$$", .code = 160}},
      {"putting the new file in place",
       {.operation = Operation::kRenameReplacing,
        .name = "BIG.$$$",
        .code = 5}},
  };
  for (bool earlier : {false, true}) {
    for (const Case& c : cases) {
      // With no earlier output there is nothing to look at.
      if (c.fault.operation == Operation::kCopyPermissions && !earlier) {
        continue;
      }
      MemoryFileSystem file_system;
      RecordingConsole console;
      file_system.AddFile("BIG.TXT", text);
      if (earlier) file_system.AddFile("BIG.LIS", "earlier output\r\n");
      file_system.AddFile("NEXT.TXT", "@UN@");
      file_system.Inject(c.fault);
      ConvertFile(PathName("BIG.TXT"), file_system, console);
      // A second file converted after the failure shows that nothing of it carries over. Its line
      // is the only one expected, so a line shown for BIG.TXT would fail the test as well.
      ConvertFile(PathName("NEXT.TXT"), file_system, console);
      const std::string at =
          std::string(c.what) + (earlier ? ", with an earlier output" : "");

      // Shows that the fault was really met. A wrong name or a byte position past the end would
      // otherwise leave the case testing an ordinary conversion.
      EXPECT_EQ(file_system.struck(), 1) << at;
      EXPECT_EQ(console.lines, Lines{"File NEXT.TXT Converted."}) << at;
      EXPECT_EQ(file_system.Contents("BIG.401"), text) << at;
      EXPECT_EQ(file_system.Exists("BIG.LIS"), earlier) << at;
      EXPECT_EQ(file_system.Contents("BIG.LIS"),
                earlier ? "earlier output\r\n" : "")
          << at;
      EXPECT_EQ(file_system.Contents("NEXT.LIS"), "#UN#\r\n") << at;
      Lines names = {"BIG.401", "NEXT.401", "NEXT.LIS"};
      // Names come back sorted, and BIG.LIS belongs between BIG.401 and NEXT.401, hence the place
      // after the first entry.
      if (earlier) names.insert(names.begin() + 1, "BIG.LIS");
      EXPECT_EQ(file_system.Names(), names) << "no new file stays: " << at;
      EXPECT_EQ(file_system.open_files(), 0) << at;
    }
  }
}

TEST_F(ConvertFileTest, AFailureKeepsTheBackupWholeAndTheOutputNameAsItWas) {
  // A small file, written as its blocks fill, and a large one, written
  // behind (on a thread of its own, several blocks).
  for (int lines : {4000, 150000}) {
    SCOPED_TRACE(lines);
    std::string converted;
    const std::string text = LongText(&converted, lines);
    // 4000 lines make 180,890 bytes and 150,000 lines about 7 million. Both exceed 131,072, which
    // keeps the faults set at bytes 70,000 and 100,000 well inside the text; a shorter text would
    // never reach them.
    ASSERT_GT(converted.size(), 2 * 65536u);
    FailuresKeepTheBackupWholeAndTheOutputNameAsItWas(text, converted);
    // And without a failure, all of it.
    MemoryFileSystem file_system;
    RecordingConsole console;
    file_system.AddFile("BIG.TXT", text);
    ConvertFile(PathName("BIG.TXT"), file_system, console);
    EXPECT_EQ(console.lines, Lines{"File BIG.TXT Converted."});
    // EXPECT_TRUE on the comparison prints neither string if it fails, where EXPECT_EQ would print
    // both, and the larger text has about 7 million bytes.
    EXPECT_TRUE(file_system.Contents("BIG.LIS") == converted);
  }
}

TEST_F(ConvertFileTest, AFailedConversionIsRedoneFromItsBackup) {
  // The backup's own name is its backup name, taken: it is converted where it
  // is, into the same output name.
  file_system_.AddFile("R.TXT", kText);
  // The fault must be gone by the second run, which starts again from the first name for new
  // files, R.$$$, as the failed run removed its own.
  file_system_.Inject({.operation = Operation::kWrite,
                       .name = "R.$$$",
                       .code = 101,
                       .transient = true});
  Convert("R.TXT");
  ASSERT_TRUE(console_.lines.empty());
  // R.401 derives itself as its backup name, so the rename is refused with code 5 and the file is
  // converted in place. Before the result replaces R.LIS, WriteOutput checks that R.401 still
  // leads to the file it read; here it does.
  Convert("R.401");
  EXPECT_EQ(console_.lines, Lines{"File R.401 Converted."});
  EXPECT_EQ(file_system_.Contents("R.LIS"), kConverted);
  EXPECT_EQ(file_system_.Names(), (Lines{"R.401", "R.LIS"}));
  EXPECT_EQ(file_system_.Contents("R.401"), kText);
}

TEST_F(ConvertFileTest, APlaceholderReadUnderTheBackupNameIsNeverPutInPlace) {
  // Run A makes F.401 an empty placeholder, then renames F.TXT onto it; this
  // run, on F.401, read the placeholder before that rename. Its translation
  // fails in silence, and F.LIS keeps what it had.
  for (bool earlier : {false, true}) {
    MemoryFileSystem file_system;
    RecordingConsole console;
    file_system.AddFile("F.TXT", kText);
    file_system.AddFile("F.401", "");
    if (earlier) file_system.AddFile("F.LIS", "earlier");
    // The close of the source is the moment between reading and the last look at the name. The
    // other run's rename puts a different file under F.401, so SameFile fails, WriteOutput notes
    // kAccessDenied and the translation of the empty placeholder is removed.
    file_system.Meanwhile(Operation::kClose, "F.401", [](MemoryFileSystem& fs) {
      EXPECT_EQ(fs.RenameReplacing(PathName("F.TXT"), PathName("F.401")),
                kSuccess);
    });
    ConvertFile(PathName("F.401"), file_system, console);
    EXPECT_TRUE(console.lines.empty()) << earlier;
    EXPECT_EQ(file_system.Contents("F.401"), kText) << earlier;
    EXPECT_EQ(file_system.Exists("F.LIS"), earlier);
    EXPECT_EQ(file_system.Contents("F.LIS"), earlier ? "earlier" : "");
    EXPECT_EQ(file_system.Names().size(), earlier ? 2u : 1u)
        << "no new file stays";
    EXPECT_EQ(file_system.open_files(), 0);
  }
  // Where the name still leads to the file read, it is converted.
  file_system_.AddFile("F.401", kText);
  Convert("F.401");
  EXPECT_EQ(console_.lines, Lines{"File F.401 Converted."});
  EXPECT_EQ(file_system_.Contents("F.LIS"), kConverted);
}

TEST_F(ConvertFileTest, APrivateNamedFileGivesAPrivateOutput) {
  // Never more readable than the named file, from the start, whatever an
  // earlier output let read.
  file_system_.AddFile("SECRET.TXT", kText);
  file_system_.SetMode("SECRET.TXT", 0600);
  file_system_.AddFile("SHARED.TXT", kText);
  file_system_.SetMode("SHARED.TXT", 0640);
  file_system_.AddFile("SHARED.LIS", "earlier");
  file_system_.SetMode("SHARED.LIS", 0666);
  Convert("SECRET.TXT");
  Convert("SHARED.TXT");
  EXPECT_EQ(console_.lines, (Lines{"File SECRET.TXT Converted.",
                                   "File SHARED.TXT Converted."}));
  EXPECT_EQ(file_system_.CreatedMode("SECRET.LIS"), 0600);
  EXPECT_EQ(file_system_.Mode("SECRET.LIS"), 0600);
  EXPECT_EQ(file_system_.CreatedMode("SHARED.LIS"),
            MemoryFileSystem::kNewFileMode)
      << "owner-only until it has the earlier output's bits";
  // The earlier output's 0666 lends its write bits, but a read bit stays only where the named
  // file's 0640 has one. Owner and group keep 6, and the others lose reading and are left with 2,
  // which gives 0662.
  EXPECT_EQ(file_system_.Mode("SHARED.LIS"), 0662);
}

TEST_F(ConvertFileTest, AnEarlierOutputOfAnotherOwnerLendsNothing) {
  // The text's owner decides: an earlier output of his lends its bits, one
  // that someone else made is replaced as if there were none.
  file_system_.AddFile("MINE.TXT", kText);
  file_system_.SetMode("MINE.TXT", 0640);
  file_system_.SetOwner("MINE.TXT", 7);
  file_system_.AddFile("MINE.LIS", "earlier");
  file_system_.SetMode("MINE.LIS", 0660);
  // Owner 7 has both the text and the earlier output, so the 0660 of the output is kept, group
  // writing included, although the text has only 0640. The new file is handed to owner 7 as well.
  file_system_.SetOwner("MINE.LIS", 7);
  file_system_.AddFile("ROOTS.TXT", kText);
  file_system_.SetMode("ROOTS.TXT", 0600);
  file_system_.AddFile("ROOTS.LIS", "planted");
  file_system_.SetMode("ROOTS.LIS", 06666);
  // ROOTS.TXT keeps the default owner 0, so this output belongs to someone else. None of its 06666
  // is taken over: the new file gets the 0600 of the text and owner 0.
  file_system_.SetOwner("ROOTS.LIS", 7);
  Convert("MINE.TXT");
  Convert("ROOTS.TXT");
  EXPECT_EQ(console_.lines,
            (Lines{"File MINE.TXT Converted.", "File ROOTS.TXT Converted."}));
  EXPECT_EQ(file_system_.Mode("MINE.LIS"), 0660);
  EXPECT_EQ(file_system_.Owner("MINE.LIS"), 7);
  EXPECT_EQ(file_system_.Mode("ROOTS.LIS"), 0600);
  EXPECT_EQ(file_system_.Owner("ROOTS.LIS"), 0);
  EXPECT_EQ(file_system_.Contents("ROOTS.LIS"), kConverted);
}

TEST_F(ConvertFileTest, EveryStepIsTakenInTheFolderFirstOpened) {
  // While the backup is made, someone swaps the named file's folder with
  // another that holds a file of the same name: every later step still
  // lands in the folder the named file was found in, wherever it now is.
  file_system_.AddFile("grp/sub/V.TXT", kText);
  file_system_.AddFile("grp/other/V.TXT", kOther);
  file_system_.AddFile("grp/other/V.LIS", kOther);
  // Three moves through grp/held swap the two folders while the rename is under way. The handle
  // from OpenFolder stays with the folder that now is grp/other, so V.401 and V.LIS must appear
  // there; working by path would convert or replace the other V files.
  file_system_.Meanwhile(Operation::kRename, "grp/sub/V.TXT",
                         [](MemoryFileSystem& file_system) {
                           file_system.MoveFolder("grp/sub", "grp/held");
                           file_system.MoveFolder("grp/other", "grp/sub");
                           file_system.MoveFolder("grp/held", "grp/other");
                         });
  Convert("grp/sub/V.TXT");
  // The line shows the name as it was given, although by now the result lies under grp/other.
  EXPECT_EQ(console_.lines, Lines{"File grp/sub/V.TXT Converted."});
  EXPECT_EQ(file_system_.Names(), (Lines{"grp/other/V.401", "grp/other/V.LIS",
                                         "grp/sub/V.LIS", "grp/sub/V.TXT"}));
  EXPECT_EQ(file_system_.Contents("grp/other/V.401"), kText);
  EXPECT_EQ(file_system_.Contents("grp/other/V.LIS"), kConverted);
  EXPECT_EQ(file_system_.Contents("grp/sub/V.TXT"), kOther);
  EXPECT_EQ(file_system_.Contents("grp/sub/V.LIS"), kOther);
}

TEST_F(ConvertFileTest, AFolderThatCannotBeOpenedIsPassedOver) {
  file_system_.AddFile("dir/R.TXT", kText);
  file_system_.Inject({.operation = Operation::kOpenFolder,
                       .name = "dir/R.TXT",
                       .code = kAccessDenied});
  Convert("dir/R.TXT");
  EXPECT_TRUE(console_.lines.empty());
  EXPECT_EQ(file_system_.Names(), Lines{"dir/R.TXT"});
  // The fault has struck once and is used up, so the same call now goes through. That proves the
  // first one left the file in a state that can still be converted.
  Convert("dir/R.TXT");
  EXPECT_EQ(console_.lines, Lines{"File dir/R.TXT Converted."});
  EXPECT_EQ(file_system_.Contents("dir/R.LIS"), kConverted);
}

TEST_F(ConvertFileTest, ANewFileThatCannotBeRemovedIsAllThatStays) {
  file_system_.AddFile("R.TXT", kText);
  file_system_.AddFile("R.LIS", "earlier");
  file_system_.Inject(
      {.operation = Operation::kWrite, .name = "R.$$$", .code = 101});
  // The write fault makes the conversion fail, and this one then stops the clean-up. The leftover
  // R.$$$ is not reported, and neither the earlier output nor the backup is touched by it.
  file_system_.Inject(
      {.operation = Operation::kRemove, .name = "R.$$$", .code = 5});
  Convert("R.TXT");
  EXPECT_TRUE(console_.lines.empty());
  EXPECT_EQ(file_system_.Contents("R.LIS"), "earlier");
  EXPECT_EQ(file_system_.Contents("R.401"), kText);
  EXPECT_EQ(file_system_.Names(), (Lines{"R.$$$", "R.401", "R.LIS"}));
}

}  // namespace

#ifndef MARKCONV_NAMES_DERIVED_NAMES_H_
#define MARKCONV_NAMES_DERIVED_NAMES_H_

#include "names/path_name.h"

// How many names the new file of a conversion can have.
inline constexpr int kNewFileNames = 100;

// The names a conversion of one file goes by, each the named file's name with
// its extension replaced as ForceExtension replaces it: the backup's, with the
// extension "401"; the output's, with "LIS"; and those of the new file, the
// file the translation is written into before it takes the output name, with
// "$$$", the old sign of a file in the making, and where that is taken "$01"
// to "$99". The extension is looked for once; all the derived names are as
// long and beside one another, so where one fits, every one does.
class DerivedNames {
 public:
  // No names; their bytes are left unset.
  DerivedNames() = default;

  // Sets *names to the names of a conversion of the file called name and
  // returns true; returns false, with *names empty, when the derived names
  // would be longer than a PathName holds: a derived name is never cut, as a
  // cut one could name another file.
  [[nodiscard]] static bool Make(const PathName& name, DerivedNames* names);

  const PathName& named() const { return named_; }
  const PathName& backup() const { return backup_; }
  const PathName& output() const { return output_; }

  // Sets *result to the new file's name for attempt 0 to kNewFileNames - 1.
  void NewFileName(int attempt, PathName* result) const;

 private:
  PathName named_;
  PathName backup_;
  // Also the stem of the new file's names: all but its last three bytes.
  PathName output_;
};

#endif  // MARKCONV_NAMES_DERIVED_NAMES_H_

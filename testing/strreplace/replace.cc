/*
 * Pattern replacement is put together from the positional edits: one replacement deletes the match
 * that Pos finds and inserts at the same place, and replacing all repeats this on its own result.
 */
#include "testing/strreplace/replace.h"

#include "testing/strreplace/string_edits.h"

ShortString ReplaceFirst(const ShortString& subject, const ShortString& pattern,
                         const ShortString& replacement) {
  int position = Pos(pattern, subject);
  if (position == 0) return subject;
  // Checked before editing, because Insert would cut a longer result to 255 bytes instead of
  // refusing it.
  if (subject.length() - pattern.length() + replacement.length() >
      ShortString::kMax) {
    return subject;
  }
  return Insert(replacement, Delete(subject, position, pattern.length()),
                position);
}

ShortString ReplaceAll(const ShortString& subject, const ShortString& pattern,
                       const ShortString& replacement) {
  ShortString result = subject;
  for (int pass = 0; pass < kMaxReplacePasses && Pos(pattern, result) > 0;
       ++pass) {
    ShortString next = ReplaceFirst(result, pattern, replacement);
    // Equal means the replacement did not fit or restored the same text, so further passes would
    // repeat it.
    if (next == result) break;
    result = next;
  }
  return result;
}

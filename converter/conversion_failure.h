#ifndef MARKCONV_CONVERTER_CONVERSION_FAILURE_H_
#define MARKCONV_CONVERTER_CONVERSION_FAILURE_H_

#include "platform/dos_codes.h"

// Whether a file operation of one conversion has failed. Only the first
// failure counts; once set, no more lines are read or written.
class ConversionFailure {
 public:
  // Takes the result of a file operation.
  void Note(int code) {
    if (code_ == kSuccess) code_ = code;
  }
  bool failed() const { return code_ != kSuccess; }
  int code() const { return code_; }

 private:
  int code_ = kSuccess;
};

#endif  // MARKCONV_CONVERTER_CONVERSION_FAILURE_H_

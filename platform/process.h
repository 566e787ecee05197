#ifndef MARKCONV_PLATFORM_PROCESS_H_
#define MARKCONV_PLATFORM_PROCESS_H_

// The exit code after a keyboard interrupt.
inline constexpr int kInterruptExitCode = 255;

// Makes a keyboard interrupt (SIGINT) end the program at once with exit code
// 255, printing, flushing and closing nothing, and keeps a closed standard
// output (SIGPIPE) from ending it in the middle of a file.
void SetUpProcessSignals();

#endif  // MARKCONV_PLATFORM_PROCESS_H_

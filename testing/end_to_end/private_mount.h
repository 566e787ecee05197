#ifndef MARKCONV_TESTING_END_TO_END_PRIVATE_MOUNT_H_
#define MARKCONV_TESTING_END_TO_END_PRIVATE_MOUNT_H_

// Scenarios that mount file systems of their own, in a mount namespace that
// goes away with them. They need root; where the machine does not allow
// them, the tests that use them are skipped.

#include <sched.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "gtest/gtest.h"
#include "testing/end_to_end/markconv_runner.h"
#include "testing/support/scratch_directory.h"

inline constexpr int kSkipped = 77;

// Runs scenario in a child process with a mount namespace of its own, so that
// what it mounts is gone with it. Returns what the scenario reported ("" when
// all held); *skipped tells that the machine did not allow the namespace.
inline std::string InPrivateMountNamespace(
    const std::function<std::string()>& scenario, bool* skipped) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(pipe_ends[0]);
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      _exit(kSkipped);
    }
    std::string report = scenario();
    if (write(pipe_ends[1], report.data(), report.size()) < 0) _exit(1);
    _exit(0);
  }
  close(pipe_ends[1]);
  std::string report = ReadToEnd(pipe_ends[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  *skipped = WIFEXITED(status) && WEXITSTATUS(status) == kSkipped;
  if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && !*skipped)) {
    report += " (the scenario did not finish)";
  }
  return report;
}

// Mounts a tmpfs with the given options over dir/disk, in the scenario's own
// mount namespace; false when it cannot.
inline bool MountDisk(const ScratchDirectory& dir, const char* options) {
  const std::string disk = dir / "disk";
  mkdir(disk.c_str(), 0755);
  return mount("tmpfs", disk.c_str(), "tmpfs", 0, options) == 0;
}

// Runs command through the shell, its errors to /dev/null; what it printed,
// and whether it succeeded.
inline bool Shell(const std::string& command, std::string* printed = nullptr) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return false;
  std::string all;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) all.append(buffer, n);
  if (printed != nullptr) {
    while (!all.empty() && all.back() == '\n') all.pop_back();
    *printed = all;
  }
  return pclose(pipe) == 0;
}

// A scenario's report that tells why it could not run.
inline constexpr char kSkip[] = "skip: ";

// A file system mounted at dir/disk in a scenario's mount namespace, and
// unmounted again when this goes: an image of 16 MiB on a loop device (ext4,
// or exFAT through FUSE), or a folder of dir served by a local SFTP server
// through sshfs, with no network; that folder can be such an exFAT image
// itself (a server's folder without hard links). why_not() tells why it could
// not be mounted, as a skip report; "" when it is.
class ScenarioDisk {
 public:
  enum class Kind { kExt4, kExfatThroughFuse, kSshfs, kSshfsOntoExfat };

  ScenarioDisk(const ScratchDirectory& dir, Kind kind) : disk_(dir / "disk") {
    mkdir(disk_.c_str(), 0755);
    if (kind == Kind::kSshfsOntoExfat) {
      served_ = dir / "served";
      mkdir(served_.c_str(), 0755);
      why_not_ = MountImage(dir, Kind::kExfatThroughFuse, served_);
      if (why_not_.empty()) why_not_ = MountSshfs(dir);
      if (!why_not_.empty()) Unmount(served_);
      return;
    }
    why_not_ =
        kind == Kind::kSshfs ? MountSshfs(dir) : MountImage(dir, kind, disk_);
  }
  ~ScenarioDisk() {
    if (!why_not_.empty()) return;
    umount(disk_.c_str());
    if (!served_.empty()) Unmount(served_);
    if (!loop_.empty()) Shell("losetup -d " + loop_);
  }
  ScenarioDisk(const ScenarioDisk&) = delete;
  ScenarioDisk& operator=(const ScenarioDisk&) = delete;

  const std::string& why_not() const { return why_not_; }
  const std::string& path() const { return disk_; }

 private:
  void Unmount(const std::string& at) {
    umount(at.c_str());
    if (!loop_.empty()) Shell("losetup -d " + loop_);
    loop_.clear();
  }

  std::string MountImage(const ScratchDirectory& dir, Kind kind,
                         const std::string& at) {
    const std::string image = dir / "disk.img";
    std::ofstream(image, std::ios::binary).close();
    bool ext4 = kind == Kind::kExt4;
    if (truncate(image.c_str(), 16 << 20) != 0 ||
        !Shell((ext4 ? "mkfs.ext4 -q " : "mkfs.exfat ") + image)) {
      return std::string(kSkip) + "cannot make the image (" +
             (ext4 ? "e2fsprogs" : "exfatprogs") + ")";
    }
    if (!Shell("losetup --find --show " + image, &loop_) || loop_.empty()) {
      loop_.clear();
      return std::string(kSkip) + "no loop device";
    }
    if (ext4 ? mount(loop_.c_str(), at.c_str(), "ext4", 0, nullptr) != 0
             : !Shell("mount.exfat-fuse " + loop_ + " " + at)) {
      Shell("losetup -d " + loop_);
      loop_.clear();
      return std::string(kSkip) + "cannot mount the image";
    }
    return "";
  }

  // The SFTP server of openssh-sftp-server, started directly in place of
  // ssh, serves dir/served.
  std::string MountSshfs(const ScratchDirectory& dir) {
    const char kServer[] = "/usr/lib/openssh/sftp-server";
    if (access(kServer, X_OK) != 0) {
      return std::string(kSkip) + "no " + kServer + " (openssh-sftp-server)";
    }
    const std::string served = dir / "served", command = dir / "sftp.sh";
    mkdir(served.c_str(), 0755);
    std::ofstream(command) << "#!/bin/sh\nexec " << kServer << "\n";
    chmod(command.c_str(), 0755);
    if (!Shell("sshfs -o ssh_command=" + command + " local:" + served + " " +
               disk_)) {
      return std::string(kSkip) + "cannot mount through sshfs";
    }
    return "";
  }

  std::string disk_;
  std::string served_;  // the exFAT folder that sshfs serves, or empty
  std::string loop_;
  std::string why_not_;
};

// Runs scenario on a disk of the kind, mounted in a mount namespace of its
// own; skips the test where the machine cannot, and expects the scenario to
// report nothing.
inline void OnDisk(
    ScenarioDisk::Kind kind,
    const std::function<std::string(const std::string& disk,
                                    const ScratchDirectory& dir)>& scenario) {
  ScratchDirectory dir;
  bool skipped = false;
  std::string report = InPrivateMountNamespace(
      [&] {
        ScenarioDisk disk(dir, kind);
        if (!disk.why_not().empty()) return disk.why_not();
        return scenario(disk.path(), dir);
      },
      &skipped);
  if (skipped) GTEST_SKIP() << "needs root and mount namespaces";
  if (report.starts_with(kSkip)) {
    GTEST_SKIP() << report.substr(std::string_view(kSkip).size());
  }
  EXPECT_EQ(report, "");
}

#endif  // MARKCONV_TESTING_END_TO_END_PRIVATE_MOUNT_H_

#include "platform/posix/cpu_quota.h"

#include <filesystem>
#include <string>

#include "gtest/gtest.h"
#include "testing/support/scratch_directory.h"

namespace {

// A tree of control groups under a scratch folder, as /sys/fs/cgroup.
class CpuQuotaTest : public testing::Test {
 protected:
  // Writes contents to the file at path (from the root), making its folders.
  void Put(const std::string& path, const std::string& contents) {
    std::filesystem::path name = std::filesystem::path(root_.path()) / path;
    std::filesystem::create_directories(name.parent_path());
    root_.Write(path, contents);
  }
  int Quota(const std::string& self_cgroup) {
    return QuotaProcessors(root_.path().c_str(), self_cgroup.c_str());
  }

  ScratchDirectory root_;
};

TEST_F(CpuQuotaTest, Version2TheLeastOfTheGroupAndThoseAboveRoundedUp) {
  Put("cpu.max", "max 100000\n");
  Put("a/cpu.max", "250000 100000\n");
  Put("a/b/cpu.max", "max 100000\n");
  Put("a/b/c/cpu.max", "150000 100000\n");
  Put("x/cpu.max", "50000 100000\n");
  const struct {
    const char* self_cgroup;
    int processors;
  } cases[] = {
      {"0::/\n", 0},       // the root sets none
      {"0::/a\n", 3},      // 2.5 processors keep 3 busy in part
      {"0::/a/b\n", 3},    // the group above it limits it
      {"0::/a/b/c\n", 2},  // its own is less
      {"0::/x\n", 1},      // half a processor is one
      {"0::/gone\n", 0},   // no such group
      {"1:name=systemd:/\n0::/a\n", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Quota(c.self_cgroup), c.processors) << c.self_cgroup;
  }
}

TEST_F(CpuQuotaTest, Version1TheCpuHierarchyWhereverItIsMounted) {
  Put("cpu,cpuacct/docker/cpu.cfs_quota_us", "100000\n");
  Put("cpu,cpuacct/docker/cpu.cfs_period_us", "100000\n");
  Put("cpu,cpuacct/free/cpu.cfs_quota_us", "-1\n");
  Put("cpu,cpuacct/free/cpu.cfs_period_us", "100000\n");
  Put("cpu/job/cpu.cfs_quota_us", "400000\n");
  Put("cpu/job/cpu.cfs_period_us", "100000\n");
  // The memory hierarchy's files are not the processors'.
  Put("memory/job/cpu.cfs_quota_us", "100000\n");
  Put("memory/job/cpu.cfs_period_us", "100000\n");
  const struct {
    const char* self_cgroup;
    int processors;
  } cases[] = {
      {"4:cpu,cpuacct:/docker\n", 1},
      {"4:cpuacct,cpu:/free\n", 0},  // -1 is no quota
      {"3:memory:/job\n1:cpu:/job\n0::/\n", 4},
      {"3:memory:/job\n", 0},
      {"2:cpuacct:/docker\n", 0},  // cpuacct alone sets no quota
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Quota(c.self_cgroup), c.processors) << c.self_cgroup;
  }
}

TEST_F(CpuQuotaTest, FilesThatHoldNoCountSetNone) {
  Put("a/cpu.max", "\n");
  Put("b/cpu.max", "100000\n");
  Put("c/cpu.max", "100000 0\n");
  Put("d/cpu.max", "99999999999999999999999 100000\n");
  for (const char* self_cgroup : {"0::/a", "0::/b", "0::/c", "0::/d", ""}) {
    EXPECT_EQ(Quota(self_cgroup), 0) << self_cgroup;
  }
}

}  // namespace

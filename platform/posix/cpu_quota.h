#ifndef MARKCONV_PLATFORM_POSIX_CPU_QUOTA_H_
#define MARKCONV_PLATFORM_POSIX_CPU_QUOTA_H_

// The processors that the CPU quota of the process's control groups lets it
// keep busy: the quota divided by its period, rounded up, the least of the
// process's group and every group above it (cgroup v2 cpu.max, v1
// cpu.cfs_quota_us and cpu.cfs_period_us, as docker --cpus sets them); 0
// where no group sets one. root is where the groups are mounted
// (/sys/fs/cgroup; v1 hierarchies in cpu/ or cpu,cpuacct/ below it, v2 at it
// or in unified/), self_cgroup the text of /proc/self/cgroup.
int QuotaProcessors(const char* root, const char* self_cgroup);

// QuotaProcessors() of this process.
int ProcessQuotaProcessors();

#endif  // MARKCONV_PLATFORM_POSIX_CPU_QUOTA_H_

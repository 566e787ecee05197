#!/usr/bin/env python3
"""Times markconv side by side with cat, sed and perl.

    python3 bench/compare.py [--size-mib 256] [--runs 5] [--files 10000]
                             [--kinds typical,cr,...] [--baseline BINARY]
                             [--kernel NAME] [--work FOLDER]

Needs cmake, sed, perl and GNU time (/usr/bin/time). Builds markconv and the
corpus generator (CMake preset "default") when they are missing. For each
corpus kind of the generator (`markconv_corpus kinds`) it writes a seeded
corpus to a folder, runs cat and markconv in turn, round after round, and
prints the median wall time of each and markconv's ratio to cat of the larger
of the input and the output (cat on the output too when the output is
larger), with the sha256 of markconv's output; --baseline names another
markconv whose output must be the same on every corpus, and adds its time and
ratio. Then sed and perl on typical text and many small files against
sed -i.401.

The corpora are written twice, each time with a table of its own: in /dev/shm
(tmpfs, memory only) and on a disk, an ext4 file system that the script makes
on a loop device over an image in /dev/shm and removes again (which needs
root, mkfs.ext4 of e2fsprogs, losetup and mount; without them the second
table is left out, saying why). --work names one folder to run in instead of
both. Then, on tmpfs, the processors markconv takes: for each corpus its
wall time and processor time (user and system) by default and held to one
processor (taskset -c 0), on an idle machine, with cat held to the same
processor beside it (on the larger of the input and the output), under a
busy loop on every processor, and in a control group with a quota of one
processor (cgroup v2 cpu.max "100000 100000", or v1 cpu.cfs_quota_us over
cpu.cfs_period_us, as docker --cpus=1 sets; left out, saying why, where no
control group can be made), with the baseline's beside it; --no-processors
leaves that out.
Last, markconv's peak memory at 1 MiB and at 1 GiB of input. --kernel
makes markconv (and the baseline) run the kernel named, through
MARKCONV_KERNEL; the header says which kernel ran. A kernel this processor
does not run, named by --kernel or MARKCONV_KERNEL, ends the script before
anything is timed.
"""

import argparse
import contextlib
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build(build_dir):
    markconv = os.path.join(build_dir, "markconv")
    corpus = os.path.join(build_dir, "markconv_corpus")
    if not (os.path.exists(markconv) and os.path.exists(corpus)):
        subprocess.run(["cmake", "--preset", "default"], cwd=ROOT, check=True)
        subprocess.run(["cmake", "--build", "--preset", "default", "--target",
                        "markconv", "markconv_corpus"], cwd=ROOT, check=True)
    return markconv, corpus


def run(argv, cwd, stdout=None):
    """Runs argv; returns (wall seconds, processor seconds, peak KiB): the
    processor time is the user and system time of argv and its children."""
    out = open(stdout, "wb") if stdout else subprocess.DEVNULL
    start = time.perf_counter()
    child = subprocess.Popen(argv, cwd=cwd, stdout=out,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if stdout:
        out.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s" % " ".join(argv))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        while True:
            chunk = f.read(1 << 22)
            if not chunk:
                return digest.hexdigest()
            digest.update(chunk)


class Single:
    """One input file: markconv renames it, so each run puts it back."""

    def __init__(self, folder, corpus_file):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self.input = os.path.join(folder, "IN.TXT")
        os.replace(corpus_file, self.input)

    def reset(self):
        backup = os.path.join(self.folder, "IN.401")
        if os.path.exists(backup):
            os.rename(backup, self.input)
        for name in ("IN.LIS", "out"):
            path = os.path.join(self.folder, name)
            if os.path.exists(path):
                os.remove(path)

    def output_of(self, markconv):
        """Converts the input once; returns the output's size and sha256."""
        self.reset()
        run([markconv, "IN.TXT"], self.folder)
        path = os.path.join(self.folder, "IN.LIS")
        result = os.path.getsize(path), sha256(path)
        self.reset()
        return result


class Many:
    """Many small files, converted by one call."""

    def __init__(self, folder, corpus_file, count):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        with open(corpus_file, "rb") as f:
            data = f.read()
        self.names = []
        at = 0
        for i in range(count):
            end = data.index(b"\r\n", at + 1000) + 2
            name = "F%05d.TXT" % i
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data[at:end])
            at = end
            self.names.append(name)

    def reset(self):
        for name in self.names:
            path = os.path.join(self.folder, name)
            for backup in (path[:-3] + "401", path + ".401"):
                if os.path.exists(backup):
                    os.replace(backup, path)
            lis = path[:-3] + "LIS"
            if os.path.exists(lis):
                os.remove(lis)


def measure(commands, place, runs, processor=False):
    """Runs each command once a round, in turn; returns the median walls, or
    the median (wall, processor time) pairs where processor is true."""
    samples = {name: [] for name, _ in commands}
    for _ in range(runs):
        for name, command in commands:
            place.reset()
            samples[name].append(command()[:2])
    place.reset()
    medians = {}
    for name, pairs in samples.items():
        wall = statistics.median(pair[0] for pair in pairs)
        cpu = statistics.median(pair[1] for pair in pairs)
        medians[name] = (wall, cpu) if processor else wall
    return medians


@contextlib.contextmanager
def busy_loops():
    """A busy loop on every processor of the machine while it lasts."""
    loops = [subprocess.Popen([sys.executable, "-c", "while True: pass"])
             for _ in range(os.cpu_count())]
    try:
        time.sleep(0.5)
        yield
    finally:
        for loop in loops:
            loop.kill()
        for loop in loops:
            loop.wait()


@contextlib.contextmanager
def one_processor_group():
    """Yields the argv prefix that runs a command in a new control group
    with a quota of one processor, or (None, why) where none can be made;
    the group goes again afterwards."""
    name = "markconv-bench-%d" % os.getpid()
    v2 = "/sys/fs/cgroup/cgroup.controllers"
    folder, files = None, None
    try:
        if os.path.exists(v2):
            with open(v2) as f:
                if "cpu" not in f.read().split():
                    raise OSError("cgroup v2 without the cpu controller")
            folder = os.path.join("/sys/fs/cgroup", name)
            os.mkdir(folder)
            files = {"cpu.max": "100000 100000"}
        else:
            for hierarchy in ("cpu", "cpu,cpuacct"):
                if os.path.isdir(os.path.join("/sys/fs/cgroup", hierarchy)):
                    folder = os.path.join("/sys/fs/cgroup", hierarchy, name)
                    break
            if folder is None:
                raise OSError("no cpu control group hierarchy")
            os.mkdir(folder)
            files = {"cpu.cfs_period_us": "100000",
                     "cpu.cfs_quota_us": "100000"}
        for file, value in files.items():
            with open(os.path.join(folder, file), "w") as f:
                f.write(value)
    except OSError as error:
        if folder and os.path.isdir(folder):
            os.rmdir(folder)
        yield None, "no control group with a quota: %s" % error
        return
    procs = os.path.join(folder, "cgroup.procs")
    try:
        yield ["sh", "-c", 'echo $$ > %s && exec "$@"' % procs, "sh"], (
            "cgroup %s" % ("v2 cpu.max" if "cpu.max" in files
                           else "v1 cpu.cfs_quota_us"))
    finally:
        os.rmdir(folder)


@contextlib.contextmanager
def ext4_disk(size_mib):
    """Yields a folder on a new ext4 file system on a loop device, or the
    reason why there is none; all of it goes again afterwards."""
    if os.geteuid() != 0:
        yield None, "the disk needs root"
        return
    missing = [tool for tool in ("mkfs.ext4", "losetup", "mount", "umount")
               if shutil.which(tool) is None]
    if missing:
        yield None, "no %s (e2fsprogs, util-linux, mount)" % ", ".join(missing)
        return
    image = tempfile.NamedTemporaryFile(prefix="markconv-bench-",
                                        suffix=".img", dir="/dev/shm")
    mount_point = tempfile.mkdtemp(prefix="markconv-bench-ext4-")
    loop = None
    try:
        # Room for a corpus, its output, cat's copy and the larger file.
        image.truncate((size_mib * 8 + 256) << 20)
        quiet = dict(check=True, capture_output=True, text=True)
        subprocess.run(["mkfs.ext4", "-q", "-F", image.name], **quiet)
        loop = subprocess.run(["losetup", "--find", "--show", image.name],
                              **quiet).stdout.strip()
        subprocess.run(["mount", "-t", "ext4", loop, mount_point], **quiet)
    except (OSError, subprocess.CalledProcessError) as error:
        if loop:
            subprocess.run(["losetup", "-d", loop])
        os.rmdir(mount_point)
        image.close()
        yield None, "cannot make the disk: %s" % getattr(
            error, "stderr", error)
        return
    try:
        yield os.path.join(mount_point, "markconv-bench"), None
    finally:
        subprocess.run(["umount", mount_point], check=True)
        subprocess.run(["losetup", "-d", loop], check=True)
        os.rmdir(mount_point)
        image.close()


class Bench:
    """The programs, the corpus generator and the codes, for every place."""

    def __init__(self, args, markconv, corpus):
        self.args = args
        self.markconv = markconv
        self.corpus = corpus
        # The codes in table order, from the table itself.
        self.codes = subprocess.run(
            [corpus, "codes"], check=True, capture_output=True,
            text=True).stdout.split()
        self.kinds = [line.split(" ", 1) for line in subprocess.run(
            [corpus, "kinds"], check=True, capture_output=True,
            text=True).stdout.splitlines()]
        self.all_kinds = [kind for kind, _ in self.kinds]
        if args.kinds:
            wanted = args.kinds.split(",")
            self.kinds = [kind for kind in self.kinds if kind[0] in wanted]

    def corpus_file(self, work, kind, size, seed):
        path = os.path.join(work, "%s-%d.txt" % (kind, size))
        with open(path, "wb") as out:
            subprocess.run([self.corpus, kind, str(size), str(seed)],
                           stdout=out, check=True)
        return path

    def tables(self, work, what):
        """The table of every corpus in folder work, then sed, perl and many
        files."""
        args, markconv, baseline = self.args, self.markconv, self.args.baseline
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        sed_script = os.path.join(work, "markers.sed")
        with open(sed_script, "w") as f:
            f.write("".join("s/@%s@/#%s#/g\n" % (c, c) for c in self.codes))
        perl_expression = "s/@(%s)@/#$1#/g" % "|".join(self.codes)
        size = args.size_mib << 20
        print("%s: %d MiB corpora in %s, median of %d interleaved runs"
              % (what, args.size_mib, work, args.runs))
        print()
        if baseline:
            print("| corpus | in MiB | out MiB | cat (larger side) | baseline "
                  "| × cat | markconv | × cat | sha256 of the output |")
            print("|---|---|---|---|---|---|---|---|---|")
        else:
            print("| corpus | in MiB | out MiB | cat (larger side) | markconv "
                  "| × cat | sha256 of the output |")
            print("|---|---|---|---|---|---|---|")
        ratios, others, differing = {}, {}, []
        for kind, _ in self.kinds:
            seed = self.all_kinds.index(kind) + 1
            place = Single(os.path.join(work, kind),
                           self.corpus_file(work, kind, size, seed))
            out_size, digest = place.output_of(markconv)
            if baseline and place.output_of(baseline)[1] != digest:
                differing.append(kind)
            in_size = os.path.getsize(place.input)
            commands = [
                ("cat", lambda: run(["cat", "IN.TXT"], place.folder,
                                    os.path.join(place.folder, "out"))),
                ("markconv", lambda: run([markconv, "IN.TXT"], place.folder)),
            ]
            if baseline:
                commands.append(("baseline", lambda: run([baseline, "IN.TXT"],
                                                         place.folder)))
            larger = os.path.join(place.folder, "LARGER")
            if out_size > in_size:
                # cat on a file as large as the output, which is what it
                # writes.
                run([markconv, "IN.TXT"], place.folder)
                os.rename(os.path.join(place.folder, "IN.LIS"), larger)
                commands.append(
                    ("cat output", lambda: run(
                        ["cat", "LARGER"], place.folder,
                        os.path.join(place.folder, "out"))))
            if kind == "typical":
                commands += [
                    ("sed", lambda: run(["sed", "-f", sed_script, "IN.TXT"],
                                        place.folder,
                                        os.path.join(place.folder, "out"))),
                    ("perl", lambda: run(["perl", "-pe", perl_expression,
                                          "IN.TXT"], place.folder,
                                         os.path.join(place.folder, "out"))),
                ]
            walls = measure(commands, place, args.runs)
            cat = max(walls["cat"], walls.get("cat output", 0))
            ratios[kind] = walls["markconv"] / cat
            if kind == "typical":
                others = {name: walls[name] / walls["markconv"]
                          for name in ("sed", "perl")}
            old = ("%.3f s | %.2f | " % (walls["baseline"],
                                         walls["baseline"] / cat)
                   if baseline else "")
            print("| %s | %d | %d | %.3f s | %s%.3f s | %.2f | %s%s |"
                  % (kind, in_size >> 20, out_size >> 20, cat, old,
                     walls["markconv"], ratios[kind], digest[:16],
                     " (differs from the baseline)" if kind in differing
                     else ""), flush=True)
            shutil.rmtree(place.folder)

        print()
        if others:
            print("typical: sed takes %.1f times as long as markconv, perl "
                  "%.1f times" % (others["sed"], others["perl"]))
        if ratios:
            worst = max(ratios, key=ratios.get)
            print("slowest against cat: %s, %.2f × cat"
                  % (worst, ratios[worst]))
        if baseline:
            print("outputs the same as %s's: %s" % (
                baseline, "on every corpus" if not differing
                else "NOT on " + ", ".join(differing)))

        if args.files > 0:
            many = Many(os.path.join(work, "many"),
                        self.corpus_file(work, "typical", args.files * 1200, 3),
                        args.files)
            walls = measure([
                ("sed -i.401", lambda: run(["sed", "-i.401", "-f", sed_script]
                                           + many.names, many.folder)),
                ("markconv", lambda: run([markconv] + many.names,
                                         many.folder)),
            ], many, args.runs)
            print("many files (%d of 1 KiB): markconv %.3f s, sed -i.401 "
                  "%.3f s, %.1f times as long"
                  % (args.files, walls["markconv"], walls["sed -i.401"],
                     walls["sed -i.401"] / walls["markconv"]))
            shutil.rmtree(many.folder)
        print(flush=True)
        shutil.rmtree(work, ignore_errors=True)

    def processors(self, work):
        """Wall and processor time by default and on one processor, idle,
        busy and under a quota of one processor, for every corpus."""
        args = self.args
        builds = [("new", self.markconv)]
        if args.baseline:
            builds.insert(0, ("old", args.baseline))
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        size = args.size_mib << 20
        print("processors: %d MiB corpora in %s, median of %d interleaved "
              "runs; cpu is user + system; one: taskset -c 0" %
              (args.size_mib, work, args.runs))
        print()
        with one_processor_group() as (group, about):
            print("quota: %s" % about)
            print()
            print("| corpus | build | idle wall | one wall | idle cpu | "
                  "one cpu | cpu ÷ one | one × cat one | busy wall | "
                  "busy one | ÷ one | quota wall | quota one | ÷ one |")
            print("|---|---|---|---|---|---|---|---|---|---|---|---|---|"
                  "---|")
            for kind, _ in self.kinds:
                seed = self.all_kinds.index(kind) + 1
                place = Single(os.path.join(work, kind),
                               self.corpus_file(work, kind, size, seed))
                commands = []
                for build, binary in builds:
                    commands += [
                        (build, lambda b=binary: run([b, "IN.TXT"],
                                                     place.folder)),
                        (build + " one", lambda b=binary: run(
                            ["taskset", "-c", "0", b, "IN.TXT"],
                            place.folder)),
                    ]
                # cat held to the processor markconv is held to, on the
                # larger side, as in the tables.
                cats = [("cat one", "IN.TXT")]
                out_size = place.output_of(self.markconv)[0]
                if out_size > os.path.getsize(place.input):
                    run([self.markconv, "IN.TXT"], place.folder)
                    os.rename(os.path.join(place.folder, "IN.LIS"),
                              os.path.join(place.folder, "LARGER"))
                    cats.append(("cat output one", "LARGER"))
                idle = measure(commands + [
                    (name, lambda f=file: run(
                        ["taskset", "-c", "0", "cat", f], place.folder,
                        os.path.join(place.folder, "out")))
                    for name, file in cats], place, args.runs, processor=True)
                cat_one = max(idle[name][0] for name, _ in cats)
                with busy_loops():
                    busy = measure(commands, place, args.runs, processor=True)
                quota = None
                if group:
                    quota = measure(
                        [(name, lambda b=binary, one=one: run(
                            group + (["taskset", "-c", "0"] if one else [])
                            + [b, "IN.TXT"], place.folder))
                         for build, binary in builds
                         for name, one in ((build, False),
                                           (build + " one", True))],
                        place, args.runs, processor=True)
                for build, _ in builds:
                    mine, one = idle[build], idle[build + " one"]
                    row = "| %s | %s | %.3f s | %.3f s | %.3f s | %.3f s | " \
                          "%.2f | %.2f | %.3f s | %.3f s | %.2f | " % (
                              kind, build, mine[0], one[0], mine[1], one[1],
                              mine[1] / one[1], one[0] / cat_one,
                              busy[build][0],
                              busy[build + " one"][0],
                              busy[build][0] / busy[build + " one"][0])
                    if quota:
                        row += "%.3f s | %.3f s | %.2f |" % (
                            quota[build][0], quota[build + " one"][0],
                            quota[build][0] / quota[build + " one"][0])
                    else:
                        row += "— | — | — |"
                    print(row, flush=True)
                shutil.rmtree(place.folder)
        print(flush=True)
        shutil.rmtree(work, ignore_errors=True)

    def peak_memory(self, work):
        """Peak memory does not grow with the input. GNU time execs markconv
        from a small process, so the peak it reports is markconv's own."""
        os.makedirs(work, exist_ok=True)
        for size_mib in (1, 1024):
            place = Single(os.path.join(work, "memory-%d" % size_mib),
                           self.corpus_file(work, "typical", size_mib << 20, 4))
            place.reset()
            report = os.path.join(work, "peak")
            run(["/usr/bin/time", "-o", report, "-f", "%M", self.markconv,
                 "IN.TXT"], place.folder)
            with open(report) as f:
                peak = int(f.read().split()[-1])
            print("peak resident memory, %d MiB input: %.1f MiB"
                  % (size_mib, peak / 1024))
            shutil.rmtree(place.folder)
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size-mib", type=int, default=256)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--files", type=int, default=10000)
    parser.add_argument("--kinds", help="comma-separated; all by default")
    parser.add_argument("--baseline", help="a markconv to compare outputs "
                        "and times with")
    parser.add_argument("--kernel", help="the kernel markconv runs: scalar, "
                        "sse2, avx2, avx512, neon (the best by default)")
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build"))
    parser.add_argument("--work", help="the one folder to run in, in place "
                        "of tmpfs and the ext4 disk")
    parser.add_argument("--no-processors", action="store_true",
                        help="leave out the table of the processors taken")
    args = parser.parse_args()

    markconv, corpus = build(args.build_dir)
    if args.baseline:
        args.baseline = os.path.abspath(args.baseline)
    if args.kernel:
        os.environ["MARKCONV_KERNEL"] = args.kernel
    # The kernel asked for, here or by the caller's environment, is the one
    # timed or none is: markconv refuses one this processor does not run.
    requested = os.environ.get("MARKCONV_KERNEL")
    supported, kernel = subprocess.run(
        [corpus, "kernels"], check=True, capture_output=True,
        text=True).stdout.splitlines()
    if requested and kernel != requested:
        sys.exit("this processor does not run the kernel %s; it runs: %s"
                 % (requested, supported))
    bench = Bench(args, markconv, corpus)
    print("markconv benchmark: kernel %s (of %s), %d cores"
          % (kernel, supported.strip(), os.cpu_count()))
    print()
    # A folder of this run's own: runs at once never share one.
    tmpfs = "/dev/shm/markconv-bench-%d" % os.getpid()
    if args.work:
        bench.tables(os.path.abspath(args.work), "in the folder given")
    else:
        bench.tables(tmpfs, "tmpfs")
        with ext4_disk(args.size_mib) as (work, why_not):
            if work:
                bench.tables(work, "ext4 on a loop device")
            else:
                print("ext4 on a loop device: left out, %s" % why_not)
                print()
    if not args.no_processors:
        bench.processors(os.path.abspath(args.work) if args.work else tmpfs)
    bench.peak_memory(os.path.abspath(args.work) if args.work else tmpfs)


if __name__ == "__main__":
    main()

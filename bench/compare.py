#!/usr/bin/env python3
"""Times markconv side by side with cat, sed and perl.

    python3 bench/compare.py [--size-mib 256] [--runs 5] [--files 10000]

Needs cmake, sed, perl and GNU time (/usr/bin/time). Builds markconv and the
corpus generator (CMake preset "default") when they are missing, writes seeded corpora to a folder in /dev/shm, runs every command
of a group in turn, round after round, and prints the median wall time of
each, its ratio to the reference of its group, and markconv's peak memory.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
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
    """Runs argv; returns (wall seconds, user seconds, peak KiB)."""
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
    return wall, usage.ru_utime, usage.ru_maxrss


class Single:
    """One input file: markconv renames it, so each run puts it back."""

    def __init__(self, folder, corpus_file):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self.input = os.path.join(folder, "IN.TXT")
        shutil.copyfile(corpus_file, self.input)

    def reset(self):
        backup = os.path.join(self.folder, "IN.401")
        if os.path.exists(backup):
            os.rename(backup, self.input)
        for name in ("IN.LIS", "out"):
            path = os.path.join(self.folder, name)
            if os.path.exists(path):
                os.remove(path)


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


def measure(groups, runs):
    """Runs each command of each group once a round; returns the samples."""
    samples = {(g, name): [] for g, commands, _ in groups
               for name, _ in commands}
    for _ in range(runs):
        for group, commands, place in groups:
            for name, command in commands:
                place.reset()
                samples[(group, name)].append(command())
    return samples


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size-mib", type=int, default=256)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--files", type=int, default=10000)
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build"))
    parser.add_argument("--work", default="/dev/shm/markconv-bench")
    args = parser.parse_args()

    markconv, corpus = build(args.build_dir)
    # The codes in table order, from the table itself.
    codes = subprocess.run([corpus, "codes"], check=True, capture_output=True,
                           text=True).stdout.split()
    perl_expression = "s/@(%s)@/#$1#/g" % "|".join(codes)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    sed_script = os.path.join(args.work, "markers.sed")
    with open(sed_script, "w") as f:
        f.write("".join("s/@%s@/#%s#/g\n" % (c, c) for c in codes))

    def corpus_file(kind, size, seed):
        path = os.path.join(args.work, "%s-%d.txt" % (kind, size))
        with open(path, "wb") as out:
            subprocess.run([corpus, kind, str(size), str(seed)], stdout=out,
                           check=True)
        return path

    size = args.size_mib << 20
    typical = Single(os.path.join(args.work, "typical"),
                     corpus_file("typical", size, 1))
    dense = Single(os.path.join(args.work, "dense"),
                   corpus_file("dense", size, 2))
    many = Many(os.path.join(args.work, "many"),
                corpus_file("typical", args.files * 1200, 3), args.files)

    def single_commands(place, with_others):
        commands = [
            ("cat", lambda: run(["cat", "IN.TXT"], place.folder,
                                os.path.join(place.folder, "out"))),
            ("markconv", lambda: run([markconv, "IN.TXT"], place.folder)),
        ]
        if with_others:
            commands += [
                ("sed (33 substitutions)",
                 lambda: run(["sed", "-f", sed_script, "IN.TXT"],
                             place.folder, os.path.join(place.folder, "out"))),
                ("perl one-liner",
                 lambda: run(["perl", "-pe", perl_expression, "IN.TXT"],
                             place.folder, os.path.join(place.folder, "out"))),
            ]
        return commands

    many_commands = [
        ("sed -i.401", lambda: run(["sed", "-i.401", "-f", sed_script]
                                   + many.names, many.folder)),
        ("markconv", lambda: run([markconv] + many.names, many.folder)),
    ]
    groups = [
        ("typical", single_commands(typical, True), typical),
        ("dense", single_commands(dense, False), dense),
        ("many files", many_commands, many),
    ]
    samples = measure(groups, args.runs)

    def median_wall(group, name):
        return statistics.median(s[0] for s in samples[(group, name)])

    print("markconv benchmark: %d MiB corpora, %d files of 1 KiB, median of %d "
          "interleaved runs, %d cores" % (args.size_mib, args.files, args.runs,
                                          os.cpu_count()))
    print()
    print("| corpus | command | median wall | vs cat / sed -i |")
    print("|---|---|---|---|")
    for group, commands, _ in groups:
        reference = median_wall(group, commands[0][0])
        for name, _ in commands:
            wall = median_wall(group, name)
            print("| %s | %s | %.3f s | %.2f |"
                  % (group, name, wall, wall / reference))
    print()
    mc = median_wall("typical", "markconv")
    print("typical: sed takes %.1f times as long as markconv, perl %.1f times"
          % (median_wall("typical", "sed (33 substitutions)") / mc,
             median_wall("typical", "perl one-liner") / mc))
    print("many files: sed -i.401 takes %.1f times as long as markconv"
          % (median_wall("many files", "sed -i.401")
             / median_wall("many files", "markconv")))

    # Peak memory does not grow with the input. GNU time execs markconv from
    # a small process, so the peak it reports is markconv's own.
    for size_mib in (1, 1024):
        place = Single(os.path.join(args.work, "memory-%d" % size_mib),
                       corpus_file("typical", size_mib << 20, 4))
        place.reset()
        report = os.path.join(args.work, "peak")
        run(["/usr/bin/time", "-o", report, "-f", "%M", markconv, "IN.TXT"],
            place.folder)
        with open(report) as f:
            peak = int(f.read().split()[-1])
        print("peak resident memory, %d MiB input: %.1f MiB"
              % (size_mib, peak / 1024))
        shutil.rmtree(place.folder)
    shutil.rmtree(args.work, ignore_errors=True)


if __name__ == "__main__":
    main()

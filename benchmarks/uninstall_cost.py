"""What a large uninstallation costs next to the plain system calls: see uninstall_cost.sh,
which starts this in a prefix of its own with a bare wineserver."""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# VELMAR_STUB: another build of the uninstaller to measure, such as an earlier one.
STUB = os.environ.get("VELMAR_STUB") or os.path.join(ROOT, "build/win/uninstaller/VelmarUninstaller.exe")
# The same build's packed form, whose code is written out at start-up: what that start costs.
PACKED = os.path.join(os.path.dirname(STUB), "VelmarUninstaller.packed.exe")
PACKER = os.path.join(ROOT, "build/native/velmar-pack")
PLAIN = os.path.join(ROOT, "build/win/benchmarks/plain_loop.exe")
ROBOT = os.path.join(ROOT, "build/win/benchmarks/window_robot.exe")
PREFIX = os.environ["WINEPREFIX"]
DRIVE_C = os.path.join(PREFIX, "drive_c")
COPY_WIN = "C:\\Bench App\\uninstall.exe"
COPY_UNIX = os.path.join(DRIVE_C, "Bench App", "uninstall.exe")


def unix_to_wine(path):
    return "Z:" + path.replace("/", "\\")


def server_pid():
    """The prefix's wineserver: the process whose working folder is the prefix's server folder."""
    st = os.stat(PREFIX)
    wanted = f"server-{st.st_dev:x}-{st.st_ino:x}"
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            if os.path.basename(os.readlink(f"/proc/{pid}/cwd")) == wanted and \
                    os.path.basename(os.readlink(f"/proc/{pid}/exe")).startswith("wineserver"):
                return int(pid)
        except OSError:
            continue
    return None


def cpu_seconds(pid):
    if pid is None:
        return 0.0
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Bench:
    def __init__(self, work, cpu):
        self.work = work
        self.cpu = cpu
        # The robot and the program that holds files run beside the measured one, on another
        # processor.
        self.other_cpu = None if cpu is None else max(0, cpu - 1)
        self.warmed = False
        self.server = server_pid()
        if cpu is not None and self.server:
            subprocess.run(["taskset", "-p", "-c", str(cpu), str(self.server)],
                           stdout=subprocess.DEVNULL, check=False)

    def wine(self, args, env=None, stderr=subprocess.DEVNULL):
        """Runs a Windows program; returns (wall s, process CPU s, server CPU s, peak RSS KiB)."""
        command = ["wine"] + args
        if self.cpu is not None:
            command = ["taskset", "-c", str(self.cpu)] + command
        server_before = cpu_seconds(self.server)
        start = time.perf_counter()
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=stderr, env=env)
        # The peak resident memory of the program's process, as the kernel keeps it (VmHWM), read
        # until it ends: the peak only grows, so the last reading is the run's peak.
        peak = 0
        while True:
            pid, status, usage = os.wait4(process.pid, os.WNOHANG)
            if pid:
                break
            # A run that waits for an answer nobody gives (no robot, no display) never ends.
            if time.perf_counter() - start > 900:
                process.kill()
                process.wait()
                raise RuntimeError(f"{args[0]} did not end within 900 s")
            try:
                with open(f"/proc/{process.pid}/status") as f:
                    for line in f:
                        if line.startswith("VmHWM:"):
                            peak = max(peak, int(line.split()[1]))
            except OSError:
                pass
            time.sleep(0.002)
        wall = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        return (wall, usage.ru_utime + usage.ru_stime, cpu_seconds(self.server) - server_before,
                peak, process.returncode)

    def prepare(self, counts, name, stub=STUB, window=False, worst=None):
        folder = os.path.join(self.work, name)
        os.makedirs(folder, exist_ok=True)
        files = installation.build(counts, DRIVE_C, folder, window=window, worst=worst)
        copy = os.path.join(folder, "uninstall.exe")
        subprocess.run([PACKER, "pack", os.path.join(folder, "description.json"), stub, copy],
                       check=True, stdout=subprocess.DEVNULL)
        case = {"folder": folder, "files": files, "copy": copy, "worst": worst,
                "block": os.path.getsize(copy) - os.path.getsize(stub) - 4}
        if not self.warmed:
            # The prefix's first run of a copy takes longer (the system's libraries are read and
            # set up for the first time): one silent preview, which changes nothing, is not
            # measured.
            self.recreate(case, True)
            self.wine([COPY_WIN, "/PREVIEW", "/SILENT"])
            self.warmed = True
        return case

    def beside(self, args, ready):
        """Starts a Windows program beside the measured one and waits for its ready file."""
        command = ["wine"] + args
        if self.other_cpu is not None:
            command = ["taskset", "-c", str(self.other_cpu)] + command
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        deadline = time.time() + 120
        while not os.path.exists(ready):
            if process.poll() is not None or time.time() > deadline:
                raise RuntimeError(f"{args[0]} did not get ready")
            time.sleep(0.01)
        return process

    def stop(self, process, stop_file):
        with open(stop_file, "w"):
            pass
        process.wait(timeout=120)

    def run_copy(self, case, options, robot=True, details=False, quiet=False):
        """A run of the copy with the robot beside it, and the files held where the case holds
        them; the robot's findings added to the timing as its sixth field."""
        self.recreate(case, True)
        result = os.path.join(case["folder"], "robot.txt")
        plain = os.path.join(case["folder"], "plain.txt")
        for path in (result, result + ".ready", result + ".stop", plain + ".held", plain + ".stop"):
            if os.path.exists(path):
                os.remove(path)
        holder = None
        if case["worst"] == "held":
            holder = self.beside([PLAIN, "hold", unix_to_wine(plain)], plain + ".held")
        watcher = None
        if robot:
            watcher = self.beside([ROBOT, installation.CAPTION, unix_to_wine(result)] +
                                  (["--details", unix_to_wine(STUB)] if details else []) +
                                  (["--quiet"] if quiet else []), result + ".ready")
        try:
            timing = self.wine([COPY_WIN] + options)
        finally:
            if watcher:
                self.stop(watcher, result + ".stop")
            if holder:
                self.stop(holder, plain + ".stop")
        if not watcher:
            return timing + ({},)
        found = {}
        with open(result) as f:
            for line in f:
                key, value = line.split()
                found[key] = float(value)
        return timing + (found,)

    def recreate(self, case, with_copy):
        for top in ("Bench App", "Bench Shared"):
            shutil.rmtree(os.path.join(DRIVE_C, top), ignore_errors=True)
        installation.lay_out_files(case["files"])
        if with_copy:
            shutil.copyfile(case["copy"], COPY_UNIX)
        self.wine([PLAIN, "setup", unix_to_wine(os.path.join(case["folder"], "setup.txt"))])

    def uninstaller(self, case, env=None, stderr=subprocess.DEVNULL, log=False):
        self.recreate(case, True)
        extra = ["/LOG=" + unix_to_wine(os.path.join(case["folder"], "run.log"))] if log else []
        return self.wine([COPY_WIN, "/SILENT"] + extra, env=env, stderr=stderr)

    def preview(self, case, env=None, stderr=subprocess.DEVNULL):
        self.recreate(case, True)
        log = unix_to_wine(os.path.join(case["folder"], "preview.log"))
        return self.wine([COPY_WIN, "/PREVIEW", "/LOG=" + log], env=env, stderr=stderr)

    def plain(self, case, env=None, stderr=subprocess.DEVNULL):
        self.recreate(case, False)
        plain = os.path.join(case["folder"], "plain.txt")
        holder = None
        if case.get("worst") == "held":
            for path in (plain + ".held", plain + ".stop"):
                if os.path.exists(path):
                    os.remove(path)
            holder = self.beside([PLAIN, "hold", unix_to_wine(plain)], plain + ".held")
        try:
            return self.wine([PLAIN, "run", unix_to_wine(plain)], env=env, stderr=stderr)
        finally:
            if holder:
                self.stop(holder, plain + ".stop")


def ratio(a, b):
    """a / b, or nan where b is 0 (a figure that a tiny run cannot give)."""
    return a / b if b else float("nan")


def median(values):
    return statistics.median(values) if values else 0.0


def left_over():
    """Files and folders left of the installation, to see that a run really removed it."""
    count = 0
    for top in ("Bench App", "Bench Shared"):
        for _, dirs, files in os.walk(os.path.join(DRIVE_C, top)):
            count += len(dirs) + len(files)
    return count


def time_pairs(bench, case, pairs):
    a, b = [], []
    for i in range(pairs):
        a.append(bench.uninstaller(case))
        left_a = left_over()
        b.append(bench.plain(case))
        if i == 0:
            print(f"left after a run: uninstaller {left_a} files and folders, plain loop "
                  f"{left_over()}")
    return a, b


def report_times(label, a, b):
    def col(rows, i):
        return [r[i] for r in rows]
    ratios = [x[0] / y[0] for x, y in zip(a, b)]
    cpu_ratios = [(x[1] + x[2]) / (y[1] + y[2]) for x, y in zip(a, b)]
    print(f"{label}: wall uninstaller {median(col(a, 0)):.3f} s, plain loop {median(col(b, 0)):.3f} s;"
          f" ratio median {median(ratios):.3f} (pairs {min(ratios):.3f} to {max(ratios):.3f})")
    print(f"{label}: processor time, process + server: uninstaller "
          f"{median(col(a, 1)):.3f} + {median(col(a, 2)):.3f} s, plain loop "
          f"{median(col(b, 1)):.3f} + {median(col(b, 2)):.3f} s; ratio median {median(cpu_ratios):.3f}")
    return median(col(a, 0)), median(col(b, 0))


def command_time(bench, args):
    cases = {}
    for scale in args.scales:
        case = bench.prepare(installation.counts_for_scale(scale), f"scale-{scale}")
        cases[scale] = case
        c = installation.counts_for_scale(scale)
        print(f"scale {scale}: {c['files']} files, {c['folders'] + 1} folders, {c['shared']} shared, "
              f"{2 * (c['keys'] + 1)} keys, {2 * c['keys'] * c['values']} values; stored block "
              f"{case['block']} bytes")
        a, b = time_pairs(bench, case, args.pairs)
        wall_a, wall_b = report_times(f"scale {scale}", a, b)
        case["wall"] = (wall_a, wall_b)
        case["rss"] = median([r[3] for r in a])
    if len(args.scales) > 1:
        first = args.scales[0]
        base_a, base_b = cases[first]["wall"]
        print("growth of the wall time, " + ", ".join(
            f"scale {s}: uninstaller {cases[s]['wall'][0] / base_a:.2f}, plain loop "
            f"{cases[s]['wall'][1] / base_b:.2f}" for s in args.scales))
    # Memory: the same program on a one-file block, so that Wine's own footprint cancels out.
    tiny = bench.prepare({"files": 1, "folders": 1, "shared": 0, "keys": 0, "values": 0}, "tiny")
    tiny_rss = median([bench.uninstaller(tiny)[3] for _ in range(max(1, min(args.pairs, 3)))])
    print(f"peak resident memory: one-file block {tiny_rss / 1024:.1f} MiB")
    for scale, case in cases.items():
        extra = (case["rss"] - tiny_rss) * 1024
        print(f"peak resident memory: scale {scale} {case['rss'] / 1024:.1f} MiB, "
              f"{extra / 1048576:.1f} MiB more for a block of {case['block'] / 1048576:.2f} MiB "
              f"({extra / case['block']:.2f} bytes per byte)")


def command_preview(bench, args):
    """The preview of the installation against its silent run, alternately, at each scale."""
    walls = {}
    for scale in args.scales:
        case = bench.prepare(installation.counts_for_scale(scale), f"preview-{scale}")
        c = installation.counts_for_scale(scale)
        items = (c["files"] + c["folders"] + 1 + c["shared"] + 2 * (c["keys"] + 1) +
                 2 * c["keys"] * c["values"])
        a, b, logged = [], [], []
        for _ in range(args.pairs):
            a.append(bench.preview(case))
            b.append(bench.uninstaller(case))
            logged.append(bench.uninstaller(case, log=True))
        ratios = [x[0] / y[0] for x, y in zip(a, b)]
        cpu_ratios = [(x[1] + x[2]) / (y[1] + y[2]) for x, y in zip(a, b)]
        wall = median([r[0] for r in a])
        walls[scale] = wall / items
        print(f"scale {scale}: wall preview {wall:.3f} s, silent run {median([r[0] for r in b]):.3f} s;"
              f" ratio median {median(ratios):.3f}; processor time, process + server: preview "
              f"{median([r[1] for r in a]):.3f} + {median([r[2] for r in a]):.3f} s, silent run "
              f"{median([r[1] for r in b]):.3f} + {median([r[2] for r in b]):.3f} s; ratio median "
              f"{median(cpu_ratios):.3f}; preview {walls[scale] * 1e6:.1f} us per item")
        print(f"scale {scale}: silent run with its log: wall {median([r[0] for r in logged]):.3f} s, "
              f"processor time {median([r[1] for r in logged]):.3f} + "
              f"{median([r[2] for r in logged]):.3f} s; the log's cost, logged / silent run: wall "
              f"ratio median {median([x[0] / y[0] for x, y in zip(logged, b)]):.3f}; preview / "
              f"logged run: wall ratio median {median([x[0] / y[0] for x, y in zip(a, logged)]):.3f}")
    if len(args.scales) > 1:
        first = args.scales[0]
        print("growth of the preview's time per item, " + ", ".join(
            f"scale {s}: {walls[s] / walls[first]:.2f}" for s in args.scales))


# What the step markers shown tell: the pass under way.
PASSES = ["the registry check", "the shared files", "the backups", "the files",
          "the folders", "the registry keys"]


def command_window(bench, args):
    """The interactive run, the robot answering its questions, against the silent run of the
    same copy (the robot beside it too), alternately; then a run in which the robot also asks
    the window, all along, to answer and to repaint: how long it let a user wait, and in which
    pass."""
    per_item = {}
    for scale in args.scales:
        c = installation.counts_for_scale(scale)
        case = bench.prepare(c, f"window-{scale}", window=True)
        items = (c["files"] + c["folders"] + 1 + c["shared"] + 2 * (c["keys"] + 1) +
                 2 * c["keys"] * c["values"])
        a, b, probed = [], [], []
        for i in range(args.pairs):
            a.append(bench.run_copy(case, [], quiet=True))
            if i == 0:
                print(f"left after an interactive run: {left_over()} files and folders")
            b.append(bench.run_copy(case, ["/SILENT"]))
            probed.append(bench.run_copy(case, []))
        ratios = [x[0] / y[0] for x, y in zip(a, b)]
        cpu_ratios = [(x[1] + x[2]) / (y[1] + y[2]) for x, y in zip(a, b)]
        wall = median([r[0] for r in a])
        per_item[scale] = wall / items
        print(f"scale {scale}: wall interactive run {wall:.3f} s, silent run "
              f"{median([r[0] for r in b]):.3f} s; ratio median {median(ratios):.3f} (pairs "
              f"{min(ratios):.3f} to {max(ratios):.3f}); processor time, process + server: "
              f"interactive {median([r[1] for r in a]):.3f} + {median([r[2] for r in a]):.3f} s, "
              f"silent {median([r[1] for r in b]):.3f} + {median([r[2] for r in b]):.3f} s; ratio "
              f"median {median(cpu_ratios):.3f}")
        found = [r[5] for r in probed]
        worst_answer = max(found, key=lambda f: f["longest_answer"])
        worst_repaint = max(found, key=lambda f: f["longest_repaint"])
        print(f"scale {scale}: asked all along to answer and to repaint, the interactive run took "
              f"{median([r[0] for r in probed]):.3f} s (ratio to the silent run "
              f"{median([x[0] / y[0] for x, y in zip(probed, b)]):.3f}); with its window up "
              f"{median([f['window_shown'] for f in found]):.3f} s, "
              f"{median([f['answer_probes'] for f in found]):.0f} messages and "
              f"{median([f['repaint_probes'] for f in found]):.0f} repaints a run; "
              f"{median([f['questions'] for f in found]):.0f} questions answered")
        print(f"scale {scale}: longest wait for an answer "
              f"{worst_answer['longest_answer'] * 1000:.1f} ms (in "
              f"{PASSES[int(worst_answer['answer_markers'])]}; median of the runs "
              f"{median([f['longest_answer'] for f in found]) * 1000:.1f} ms), for a repaint "
              f"{worst_repaint['longest_repaint'] * 1000:.1f} ms (in "
              f"{PASSES[int(worst_repaint['repaint_markers'])]}; median "
              f"{median([f['longest_repaint'] for f in found]) * 1000:.1f} ms)")
    if len(args.scales) > 1:
        first = args.scales[0]
        print("growth of the interactive run's time per item, " + ", ".join(
            f"scale {s}: {per_item[s] / per_item[first]:.2f}" for s in args.scales))


WORST_ITEMS = {
    "held": lambda c: c["files"],
    "keys": lambda c: 2 * (c["keys"] + 1) + 2 * c["keys"] * c["values"],
    "folders": lambda c: c["files"] + c["folders"],
    "shared": lambda c: c["shared"],
    "backups": lambda c: 2 * c["backups"],
}
WORST_WORDS = {
    "held": lambda c: f"{c['files']} files held open by another program, each scheduled for "
                      "deletion at restart",
    "keys": lambda c: f"{2 * (c['keys'] + 1)} keys with {2 * c['keys'] * c['values']} values, "
                      "every key keeping a subkey of another program's",
    "folders": lambda c: f"{c['folders']} folders with {c['files']} files, every folder keeping "
                         "a file of the user's",
    "shared": lambda c: f"{c['shared']} shared files, every one counted by others",
    "backups": lambda c: f"{c['backups']} backups discarded and their {c['backups']} targets, "
                         "which Files lists too, kept",
}


PLAIN_OPERATIONS = {
    "F": "a file's attributes and DeleteFileA", "D": "a folder's attributes and RemoveDirectoryA",
    "S": "a shared count", "H": "the Restart Manager's holders of a file",
    "M": "MoveFileExA for deletion at restart", "O": "RegOpenKeyExA", "C": "RegCloseKey",
    "V": "RegDeleteValueA", "X": "a key's enumeration and RegDeleteKeyA",
    "Y": "a key's enumeration (it stays)", "R": "a root",
}


def plain_times(case):
    """What each kind of operation took in the plain loop's last run: {op: (count, seconds)}."""
    times = {}
    with open(os.path.join(case["folder"], "plain.txt.times")) as f:
        for line in f:
            op, count, nanoseconds = line.split()
            times[op] = (int(count), int(nanoseconds) / 1e9)
    return times


def command_worst(bench, args):
    """The installations where most of the work fails or stays: each silent run against the
    plain loop of its calls, alternately, with the time per item after the time of a run on a
    one-file block; and the Details dialog of thousands of keys that stayed, opened by the
    robot in an interactive run."""
    one_file = {"files": 1, "folders": 1, "shared": 0, "keys": 0, "values": 0}
    tiny = bench.prepare(one_file, "worst-tiny")
    tiny_runs = [(bench.uninstaller(tiny), bench.plain(tiny)) for _ in range(max(3, args.pairs))]
    base_a = median([r[0][0] for r in tiny_runs])
    base_b = median([r[1][0] for r in tiny_runs])
    print(f"one-file block: uninstaller {base_a * 1000:.0f} ms, plain loop {base_b * 1000:.0f} ms "
          f"(taken off each run below before its time per item)")
    kinds = [k for k in args.kinds or installation.WORST if k in installation.WORST]
    for kind in kinds:
        per_item = {}
        operations = {}
        for scale in args.scales:
            c = installation.worst_counts(kind, scale)
            items = WORST_ITEMS[kind](c)
            case = bench.prepare(c, f"worst-{kind}-{scale}", worst=kind)
            a, b = [], []
            for i in range(args.pairs):
                a.append(bench.run_copy(case, ["/SILENT"], robot=False))
                left_a = left_over()
                b.append(bench.plain(case))
                if i == 0:
                    print(f"{kind} at scale {scale}: {items} items, {WORST_WORDS[kind](c)}; left "
                          f"after a run: uninstaller {left_a} files and folders, plain loop "
                          f"{left_over()}")
            operations[scale] = plain_times(case)
            wall_a = median([r[0] for r in a])
            wall_b = median([r[0] for r in b])
            item_a = (wall_a - base_a) / items
            item_b = (wall_b - base_b) / items
            per_item[scale] = (item_a, item_b)
            print(f"{kind} at scale {scale}: wall uninstaller {wall_a:.3f} s, plain loop "
                  f"{wall_b:.3f} s; per item {item_a * 1e6:.1f} us against {item_b * 1e6:.1f} us, "
                  f"ratio {item_a / item_b:.2f}; processor time, process + server: uninstaller "
                  f"{median([r[1] for r in a]):.3f} + {median([r[2] for r in a]):.3f} s, plain loop "
                  f"{median([r[1] for r in b]):.3f} + {median([r[2] for r in b]):.3f} s")
        if len(args.scales) > 1:
            first = args.scales[0]
            print(f"{kind}: growth of the time per item, " + ", ".join(
                f"scale {s}: uninstaller {per_item[s][0] / per_item[first][0]:.2f}, plain loop "
                f"{per_item[s][1] / per_item[first][1]:.2f}" for s in args.scales))
            # Which of the system's calls grow, in the plain loop's own time of each.
            for op, (count, seconds) in sorted(operations[first].items()):
                if seconds < 0.005:
                    continue
                rates = {sc: operations[sc][op][1] / operations[sc][op][0] for sc in args.scales
                         if op in operations[sc]}
                print(f"{kind}: plain loop, {PLAIN_OPERATIONS.get(op, op)}: " + ", ".join(
                    f"scale {sc}: {rates[sc] * 1e6:.1f} us ({rates[sc] / rates[first]:.2f})"
                    for sc in rates))
    if args.kinds and "details" not in args.kinds:
        return
    per_line = {}
    for scale in args.scales:
        c = installation.worst_counts("keys", scale)
        lines = 2 * (c["keys"] + 1)
        case = bench.prepare(c, f"worst-details-{scale}", window=True, worst="keys")
        found = [bench.run_copy(case, [], details=True)[5] for _ in range(args.pairs)]
        shown = median([f["details"] for f in found])
        plain = median([f["plain_details"] for f in found])
        per_line[scale] = (shown / lines, plain / lines)
        print(f"details at scale {scale}: the dialog of {lines} keys that stayed "
              f"({median([f['details_length'] for f in found]):.0f} characters) shown "
              f"{shown * 1000:.1f} ms after its button, {per_line[scale][0] * 1e6:.2f} us per line; "
              f"the same dialog made by the robot with the common controls of version 6 (as the "
              f"uninstaller has them) {plain * 1000:.1f} ms, "
              f"{per_line[scale][1] * 1e6:.2f} us per line, ratio {ratio(shown, plain):.2f}; "
              f"with the window system's own controls "
              f"{median([f['plain_details_old'] for f in found]) * 1000:.1f} ms")
    if len(args.scales) > 1:
        first = args.scales[0]
        print("details: growth of the time per line, " + ", ".join(
            f"scale {s}: dialog {ratio(per_line[s][0], per_line[first][0]):.2f}, the robot's "
            f"{ratio(per_line[s][1], per_line[first][1]):.2f}" for s in args.scales))


def command_start(bench, args):
    """The packed file against the same build as linked, on a one-file block: what writing out
    the compressed code at start-up costs, beside the rest of a short run."""
    one_file = {"files": 1, "folders": 1, "shared": 0, "keys": 0, "values": 0}
    packed = bench.prepare(one_file, "start-packed", PACKED)
    linked = bench.prepare(one_file, "start-linked")
    print(f"files: packed {os.path.getsize(PACKED)} bytes, as linked {os.path.getsize(STUB)} bytes")
    # One untimed run of each first, so that neither pays for the first start of the prefix.
    bench.uninstaller(packed)
    bench.uninstaller(linked)
    a, b = [], []
    for _ in range(args.pairs):
        a.append(bench.uninstaller(packed))
        b.append(bench.uninstaller(linked))
    for label, rows in (("packed", a), ("as linked", b)):
        print(f"start and one-file run, {label}: wall {median([r[0] for r in rows]) * 1000:.1f} ms, "
              f"process {median([r[1] for r in rows]) * 1000:.1f} ms, peak memory "
              f"{median([r[3] for r in rows]):.0f} KiB")
    ratios = [x[0] / y[0] for x, y in zip(a, b)]
    print(f"wall ratio packed / as linked: median {median(ratios):.3f} "
          f"(pairs {min(ratios):.3f} to {max(ratios):.3f})")


CALL = re.compile(r"^([0-9a-f]+):Call ([\w]+)\.(\w+)\(.*\) ret=([0-9a-f]{8})")


def count_calls(bench, run, case):
    """Calls that the program's own module makes, by function, from Wine's relay trace."""
    trace = os.path.join(case["folder"], "relay.txt")
    env = dict(os.environ, WINEDEBUG="+relay")
    with open(trace, "w") as f:
        run(case, env=env, stderr=f)
    # By thread: the program is the thread that makes the most calls from its module; Wine's
    # own programs that start on the way load at the same address.
    threads = {}
    with open(trace, errors="replace") as f:
        for line in f:
            m = CALL.search(line)
            # The plain loop's clock, which times each kind of call, is no call of a removal.
            if m and 0x400000 <= int(m.group(4), 16) < 0x500000 and \
                    not m.group(3).startswith("QueryPerformance"):
                counts = threads.setdefault(m.group(1), {})
                counts[m.group(3)] = counts.get(m.group(3), 0) + 1
    os.remove(trace)
    return max(threads.values(), key=lambda c: sum(c.values()), default={})


def command_calls(bench, args):
    n = args.items
    empty = {"files": 0, "folders": 0, "shared": 0, "keys": 0, "values": 0}
    # Each kind once with n items and once with 2n: the difference is what n more items cost.
    kinds = {
        "file": lambda k: dict(empty, files=k, folders=1),
        "folder": lambda k: dict(empty, files=0, folders=k),
        "shared file": lambda k: dict(empty, folders=1, shared=k),
        "key": lambda k: dict(empty, folders=1, keys=k),
        "value": lambda k: dict(empty, folders=1, keys=1, values=k),
    }
    for name, counts in kinds.items():
        # A key entry, or value, comes per root: the HKCU and HKLM halves.
        per = 2 * n if name in ("key", "value") else n
        small = bench.prepare(counts(n), f"calls-{name}-1")
        large = bench.prepare(counts(2 * n), f"calls-{name}-2")
        for label, run in (("uninstaller", bench.uninstaller), ("plain loop", bench.plain)):
            c1 = count_calls(bench, run, small)
            c2 = count_calls(bench, run, large)
            extra = {f: (c2.get(f, 0) - c1.get(f, 0)) / per for f in set(c1) | set(c2)}
            extra = {f: v for f, v in extra.items() if v}
            total = sum(extra.values())
            memory = sum(v for f, v in extra.items() if f.startswith(("Global", "Heap", "Local")))
            detail = ", ".join(f"{f} {v:g}" for f, v in sorted(extra.items()))
            print(f"calls per {name}, {label}: {total:g} ({memory:g} memory calls; "
                  f"{sum(c2.values())} calls in the run of {2 * n}): {detail}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("command", choices=["time", "calls", "start", "preview", "window", "worst"])
    parser.add_argument("--kinds", nargs="+", choices=list(installation.WORST) + ["details"])
    parser.add_argument("--scales", type=float, nargs="+", default=[1.0])
    parser.add_argument("--pairs", type=int, default=5)
    parser.add_argument("--items", type=int, default=100)
    parser.add_argument("--cpu", type=int, default=None)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    bench = Bench(args.work, args.cpu)
    if args.command == "time":
        command_time(bench, args)
    elif args.command == "start":
        command_start(bench, args)
    elif args.command == "preview":
        command_preview(bench, args)
    elif args.command == "window":
        command_window(bench, args)
    elif args.command == "worst":
        command_worst(bench, args)
    else:
        command_calls(bench, args)


if __name__ == "__main__":
    main()

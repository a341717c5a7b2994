"""A large installation for the benchmarks: its description for the packer, the files to lay
out, the registry state to create, and the plain loop's list of the calls a removal makes.

At scale 1: 20,000 files of 1 to 4 KB in 2,000 folders below the application's folder (2,001
folders in all), every tenth file read-only; 200 shared files, half of them counted once (they
go) and half three times (their count is lowered); under HKCU and HKLM one key each with 2,500
subkeys of 2 values: 5,002 keys, 10,000 values. Counts of each kind can be given instead, for
the counts of system calls per item.

The worst cases lay out the installations where most of the work fails or stays (WORST): every
file held open by another program, every key with a subkey of another program's, every folder
with a file of the user's, every shared file counted by others, and backups whose targets Files
lists too. With window, the description carries the sample's window and its questions.
"""

import json
import os
import random

APP = "C:\\Bench App"
SHARED = "C:\\Bench Shared"
ROOTS = {"HKCU": 1, "HKLM": 2}
SAMPLE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "sample")
CAPTION = "Bench App Uninstall"

# At scale 1: files held, keys that stay, folders that stay, shared files that stay, backups.
WORST = {
    "held": {"files": 2000, "folders": 200, "shared": 0, "keys": 0, "values": 0},
    "keys": {"files": 1, "folders": 1, "shared": 0, "keys": 2500, "values": 2},
    "folders": {"files": 2000, "folders": 2000, "shared": 0, "keys": 0, "values": 0},
    "shared": {"files": 1, "folders": 1, "shared": 1000, "keys": 0, "values": 0},
    "backups": {"files": 1, "folders": 1, "shared": 0, "keys": 0, "values": 0, "backups": 1000},
}


def worst_counts(kind, scale):
    return {k: v if k == "values" or v <= 1 else max(1, round(v * scale))
            for k, v in WORST[kind].items()}


def sample_interface():
    """The sample's window and texts, its pictures named by full path."""
    with open(os.path.join(SAMPLE, "installation.json")) as f:
        interface = json.load(f)["interface"]
    for image in interface.get("images", []):
        image["file"] = os.path.normpath(os.path.join(SAMPLE, image["file"]))
    return interface


def counts_for_scale(scale):
    files = max(1, round(20000 * scale))
    return {
        "files": files,
        "folders": max(1, round(2000 * scale)),
        "shared": round(200 * scale),
        "keys": round(2500 * scale),  # subkeys per root
        "values": 2,                  # values per subkey
    }


def build(counts, drive_c, out_dir, seed=1, window=False, worst=None):
    """Writes description.json, setup.txt and plain.txt into out_dir; returns the folders and
    files to lay out as (unix path, size or None for a folder, read-only) for lay_out_files.
    worst: one of WORST's kinds, whose items stay."""
    rng = random.Random(seed)
    folders = [f"{APP}\\d{i:05d}" for i in range(counts["folders"])]
    files = []
    for i in range(counts["files"]):
        files.append((f"{folders[i % len(folders)]}\\f{i:06d}.dat", 1024 + rng.randrange(3073),
                      i % 10 == 9))
    shared = [(f"{SHARED}\\s{i:04d}.dll", 1 if i % 2 == 0 and worst != "shared" else 3)
              for i in range(counts["shared"])]
    # The user's own file in every folder, and backups: a copy below the application's folder
    # and its target, which Files lists too.
    users = [(f"{d}\\user.txt", 100, False) for d in folders] if worst == "folders" else []
    backups = [(f"{APP}\\backup\\b{i:05d}.dll", f"{SHARED}\\t{i:05d}.dll")
               for i in range(counts.get("backups", 0))]

    registry = {}
    setup = []
    check = []
    removal = []
    for root, number in ROOTS.items():
        top = f"Software\\Velmar Bench {root}"
        subkeys = []
        check += [f"R\t{number}", f"O\t{top}"]
        removal += [f"R\t{number}", f"O\t{top}"]
        setup.append(f"K\t{number}\t{top}")
        for k in range(counts["keys"]):
            name = f"Component {k:05d}"
            values = [f"Value {v}" for v in range(counts["values"])]
            subkeys.append({"name": name, "remove": "ifNoSubkeys",
                            "values": [{"name": v} for v in values]})
            setup.append(f"K\t{number}\t{top}\\{name}")
            if worst == "keys":
                setup.append(f"K\t{number}\t{top}\\{name}\\Another Program's")
            setup += [f"W\t{number}\t{top}\\{name}\t{v}" for v in values]
            check += [f"O\t{name}", "C"]
            removal += [f"O\t{name}"] + [f"V\t{v}" for v in values]
            removal.append("Y" if worst == "keys" else f"X\t{name}")
        check.append("C")
        removal.append("Y" if worst == "keys" else f"X\t{top}")
        registry[root] = {"keys": [{"name": top, "remove": "ifNoSubkeys", "keys": subkeys}]}

    description = {
        "application": "Bench App",
        "shared": [{"path": p} for p, _ in shared],
        "backups": [{"backup": b, "target": t, "time": "2024-01-31T12:00:00Z"} for b, t in backups],
        "files": [p for p, _, _ in files] + [t for _, t in backups],
        "directories": folders + ([f"{APP}\\backup"] if backups else []) + [APP],
        "registry": registry,
    }
    if window:
        description["interface"] = sample_interface()
    with open(os.path.join(out_dir, "description.json"), "w") as f:
        json.dump(description, f)
    setup += [f"N\t{p}\t{c}" for p, c in shared]
    with open(os.path.join(out_dir, "setup.txt"), "w") as f:
        f.write("\n".join(setup) + "\n")
    # The uninstaller's order: the registry check (on the NT family), shared files, files,
    # folders, the registry.
    # Backups are discarded in a silent run; a held file goes through the question of who holds
    # it, and at the end it is scheduled for deletion at restart.
    held = [f"H\t{p}" for p, _, _ in files] if worst == "held" else []
    plain = (check + [f"S\t{p}" for p, _ in shared] + [f"F\t{b}" for b, _ in backups] +
             [f"F\t{p}" for p, _, _ in files] + held +
             [f"D\t{d}" for d in description["directories"]] + removal +
             [f"M\t{p}" for p, _, _ in files if worst == "held"])
    with open(os.path.join(out_dir, "plain.txt"), "w") as f:
        f.write("\n".join(plain) + "\n")

    def unix(path):
        return os.path.join(drive_c, *path[3:].split("\\"))
    return ([(unix(d), None, False) for d in folders] +
            [(unix(p), size, ro) for p, size, ro in files + users] +
            [(unix(p), 2048, False) for p, _ in shared] +
            [(unix(p), 2048, False) for pair in backups for p in pair])


def lay_out_files(file_list, seed=1):
    rng = random.Random(seed)
    block = bytes(rng.randrange(256) for _ in range(4096))
    made = set()
    for path, size, read_only in file_list:
        if size is None:  # a folder
            os.makedirs(path, exist_ok=True)
            made.add(path)
            continue
        folder = os.path.dirname(path)
        if folder not in made:
            os.makedirs(folder, exist_ok=True)
            made.add(folder)
        with open(path, "wb") as f:
            f.write(block[:size])
        if read_only:
            os.chmod(path, 0o444)

"""A large installation for the benchmarks: its description for the packer, the files to lay
out, the registry state to create, and the plain loop's list of the calls a removal makes.

At scale 1: 20,000 files of 1 to 4 KB in 2,000 folders below the application's folder (2,001
folders in all), every tenth file read-only; 200 shared files, half of them counted once (they
go) and half three times (their count is lowered); under HKCU and HKLM one key each with 2,500
subkeys of 2 values: 5,002 keys, 10,000 values. Counts of each kind can be given instead, for
the counts of system calls per item.
"""

import json
import os
import random

APP = "C:\\Bench App"
SHARED = "C:\\Bench Shared"
ROOTS = {"HKCU": 1, "HKLM": 2}


def counts_for_scale(scale):
    files = max(1, round(20000 * scale))
    return {
        "files": files,
        "folders": max(1, round(2000 * scale)),
        "shared": round(200 * scale),
        "keys": round(2500 * scale),  # subkeys per root
        "values": 2,                  # values per subkey
    }


def build(counts, drive_c, out_dir, seed=1):
    """Writes description.json, setup.txt and plain.txt into out_dir; returns the folders and
    files to lay out as (unix path, size or None for a folder, read-only) for lay_out_files."""
    rng = random.Random(seed)
    folders = [f"{APP}\\d{i:05d}" for i in range(counts["folders"])]
    files = []
    for i in range(counts["files"]):
        files.append((f"{folders[i % len(folders)]}\\f{i:06d}.dat", 1024 + rng.randrange(3073),
                      i % 10 == 9))
    shared = [(f"{SHARED}\\s{i:04d}.dll", 1 if i % 2 == 0 else 3) for i in range(counts["shared"])]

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
            setup += [f"W\t{number}\t{top}\\{name}\t{v}" for v in values]
            check += [f"O\t{name}", "C"]
            removal += [f"O\t{name}"] + [f"V\t{v}" for v in values] + [f"X\t{name}"]
        check.append("C")
        removal.append(f"X\t{top}")
        registry[root] = {"keys": [{"name": top, "remove": "ifNoSubkeys", "keys": subkeys}]}

    description = {
        "application": "Bench App",
        "shared": [{"path": p} for p, _ in shared],
        "files": [p for p, _, _ in files],
        "directories": folders + [APP],
        "registry": registry,
    }
    with open(os.path.join(out_dir, "description.json"), "w") as f:
        json.dump(description, f)
    setup += [f"N\t{p}\t{c}" for p, c in shared]
    with open(os.path.join(out_dir, "setup.txt"), "w") as f:
        f.write("\n".join(setup) + "\n")
    # The uninstaller's order: the registry check (on the NT family), shared files, files,
    # folders, the registry.
    plain = (check + [f"S\t{p}" for p, _ in shared] + [f"F\t{p}" for p, _, _ in files] +
             [f"D\t{d}" for d in description["directories"]] + removal)
    with open(os.path.join(out_dir, "plain.txt"), "w") as f:
        f.write("\n".join(plain) + "\n")

    def unix(path):
        return os.path.join(drive_c, *path[3:].split("\\"))
    return ([(unix(d), None, False) for d in folders] +
            [(unix(p), size, ro) for p, size, ro in files] +
            [(unix(p), 2048, False) for p, _ in shared])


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

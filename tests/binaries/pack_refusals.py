#!/usr/bin/env python3
"""pack_pe.py refuses a file that its start routine could not run from, and leaves it as it was:
each case below is the uninstaller as linked with one such change.

Usage: pack_refusals.py PACK_PE STUB_OBJECT UNPACKED_UNINSTALLER SCRATCH_DIR
"""
import os
import struct
import subprocess
import sys


def headers(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    return pe, pe + 24


def with_relocations(data):
    pe, _ = headers(data)
    struct.pack_into("<H", data, pe + 22, struct.unpack_from("<H", data, pe + 22)[0] & ~1)


def with_thread_local_data(data):
    _, optional = headers(data)
    struct.pack_into("<II", data, optional + 96 + 8 * 9, 0xA000, 24)


def with_imports_in_the_code(data):
    _, optional = headers(data)
    struct.pack_into("<II", data, optional + 96 + 8 * 1, 0x1000, 40)


def with_entry_outside_the_code(data):
    pe, optional = headers(data)
    # Just past the end of the first section, wherever the code ends.
    first = optional + struct.unpack_from("<H", data, pe + 20)[0]
    size, address = struct.unpack_from("<II", data, first + 8)
    struct.pack_into("<I", data, optional + 16, address + size)


def with_data_after_the_sections(data):
    data += b"trailing bytes"


CASES = [
    (with_relocations, "carries relocations"),
    (with_thread_local_data, "thread-local data"),
    (with_imports_in_the_code, "table 1 of the loader lies in the code section"),
    (with_entry_outside_the_code, "entry point is not in the data of the first section"),
    (with_data_after_the_sections, "data after the last section"),
]


def main():
    pack, stub, unpacked, scratch = sys.argv[1:]
    with open(unpacked, "rb") as f:
        original = f.read()
    failures = 0
    for change, expected in CASES:
        data = bytearray(original)
        change(data)
        path = os.path.join(scratch, "refused_%s.exe" % change.__name__)
        with open(path, "wb") as f:
            f.write(data)
        run = subprocess.run([sys.executable, pack, stub, path], capture_output=True, text=True)
        with open(path, "rb") as f:
            after = f.read()
        if run.returncode != 1 or expected not in run.stderr or after != data:
            print("%s: exit %d, %r, file %s" % (change.__name__, run.returncode, run.stderr,
                                                 "unchanged" if after == data else "changed"))
            failures += 1
        os.remove(path)
    print("%d of %d refusals as expected" % (len(CASES) - failures, len(CASES)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

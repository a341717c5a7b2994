#!/usr/bin/env python3
"""Prints the layout of a 32-bit Windows binary: its size, the headers, and per section its size
in memory and in the file, so that a build shows where the bytes of a shipped file go.

Usage: pe_layout.py FILE
"""
import os
import struct
import sys


def main():
    path = sys.argv[1]
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from(
        "<H", data, pe + 20)[0]
    optional = pe + 24
    headers = struct.unpack_from("<I", data, optional + 60)[0]
    print("  %-8s %8s %8s   (%s)" % ("section", "memory", "file", os.path.basename(path)))
    print("  %-8s %8s %8d" % ("headers", "", headers))
    for i in range(count):
        at = optional + optional_size + 40 * i
        name = data[at:at + 8].rstrip(b"\0").decode("ascii", "replace")
        virtual_size, _, raw_size = struct.unpack_from("<III", data, at + 8)
        print("  %-8s %8d %8d" % (name, virtual_size, raw_size))


if __name__ == "__main__":
    main()

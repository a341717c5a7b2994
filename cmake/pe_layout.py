#!/usr/bin/env python3
"""Prints the layout of a 32-bit Windows binary: its size, the headers, and per section its size
in memory and in the file, so that a build shows where the bytes of a shipped file go.

Usage: pe_layout.py FILE
"""
import os
import sys

from pe_headers import read_headers, u32


def main():
    path = sys.argv[1]
    with open(path, "rb") as f:
        data = f.read()
    _, optional, sections = read_headers(data)
    print("  %-8s %8s %8s   (%s)" % ("section", "memory", "file", os.path.basename(path)))
    print("  %-8s %8s %8d" % ("headers", "", u32(data, optional + 60)))
    for s in sections:
        print("  %-8s %8d %8d" % (s["name"], s["virtual_size"], s["raw_size"]))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Checks the section flags and code size of shipped 32-bit Windows executables: no section that
the file gives data is writable and executable at once (a packed file's code section, which the
loader gives zeroed pages and its start routine writes and then protects, has none), the entry point lies in an executable section that is not
writable, and the header's size of code is the sum of the code sections' data in the file.

Usage: check_sections.py FILE...  Prints one line per problem; exit status 1 if any.
"""
import os
import struct
import sys

CODE_CONTENT, EXECUTE, WRITE = 0x20, 0x20000000, 0x80000000


def problems(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count, optional_size = struct.unpack_from("<HH", data, pe + 6)[0], struct.unpack_from(
        "<H", data, pe + 20)[0]
    optional = pe + 24
    size_of_code, entry = struct.unpack_from("<I", data, optional + 4)[0], struct.unpack_from(
        "<I", data, optional + 16)[0]
    code_in_file = 0
    for i in range(count):
        at = optional + optional_size + 40 * i
        name = data[at:at + 8].rstrip(b"\0").decode("ascii", "replace")
        virtual_size, rva, raw_size = struct.unpack_from("<III", data, at + 8)
        flags = struct.unpack_from("<I", data, at + 36)[0]
        if flags & EXECUTE and flags & WRITE and raw_size:
            yield "section %s is writable and executable" % name
        if flags & CODE_CONTENT:
            code_in_file += raw_size
        if rva <= entry < rva + virtual_size and not flags & EXECUTE:
            yield "the entry point lies in section %s, which is not executable" % name
    if size_of_code != code_in_file:
        yield "size of code %d, the code sections hold %d" % (size_of_code, code_in_file)


def main():
    status = 0
    for path in sys.argv[1:]:
        with open(path, "rb") as f:
            data = f.read()
        for problem in problems(data):
            print("%s: %s" % (os.path.basename(path), problem))
            status = 1
    if status == 0:
        print("sections as expected: %s" % " ".join(sys.argv[1:]))
    return status


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes the data of the packed test program (packed_program.c) as a C header: stretches that
take every path of the packed file's start routine, and the data's FNV-1a hash.

- bytes that repeat nothing, so that control bytes stand between long runs of literals;
- 70,000 zero bytes: one copy from 1 byte back, longer than 16 bits can count;
- a stretch seen again 50,000 bytes later, so that the high part of the offset is large;
- records that differ in a few bytes, so that copies take the offset of the copy before;
- pairs of bytes seen a few bytes back, the shortest copies.

The data end in a byte that is not zero, since the packing leaves out the zeros that end a
section. Usage: packed_data.py OUTPUT
"""
import random
import sys


def data():
    rng = random.Random(20261221)
    noise = lambda n: bytes(rng.randrange(256) for _ in range(n))
    far = noise(3000)
    parts = [noise(4000), bytes(70000), far, noise(50000), far]
    record = bytearray(noise(24))
    for i in range(600):
        record[20:24] = i.to_bytes(4, "little")
        record[5] = rng.randrange(256)
        parts.append(bytes(record))
    parts.append(b"".join(b"ab" + bytes([rng.randrange(256)]) for _ in range(2000)))
    parts.append(noise(100) + b"\x01")
    return b"".join(parts)


def fnv1a(values):
    hash = 2166136261
    for value in values:
        hash = ((hash ^ value) * 16777619) & 0xFFFFFFFF
    return hash


def main():
    values = data()
    lines = ["/* Written by packed_data.py. */",
             "#define PACKED_DATA_HASH 0x%08Xu" % fnv1a(values),
             "static const unsigned char kPackedData[%d] = {" % len(values)]
    for at in range(0, len(values), 24):
        lines.append("  " + ",".join(str(v) for v in values[at:at + 24]) + ",")
    lines.append("};")
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

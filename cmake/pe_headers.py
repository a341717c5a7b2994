"""The headers of a 32-bit Windows binary, as the steps after the link read and write them:
little-endian numbers, the PE and optional headers, the section table, file offsets of
addresses and the header checksum.

read_headers gives the offsets of the PE header and the optional header, and per section a
dict: "header" (the offset of its entry in the section table), "name", "virtual_size", "rva",
"raw_size" and "raw_offset". The offsets of the optional header's fields are those of the
32-bit form (its data directories from offset 96 on, 8 bytes each).
"""
import struct


class Refused(Exception):
    """A file that is not what the step expects; the message says why."""


def u16(data, at):
    return struct.unpack_from("<H", data, at)[0]


def u32(data, at):
    return struct.unpack_from("<I", data, at)[0]


def put32(data, at, value):
    struct.pack_into("<I", data, at, value)


def read_headers(data):
    if len(data) < 0x40 or data[:2] != b"MZ":
        raise Refused("no MZ header")
    pe = u32(data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0" or u16(data, pe + 4) != 0x14C:
        raise Refused("no PE header for the i386")
    optional = pe + 24
    if u16(data, optional) != 0x10B:
        raise Refused("no 32-bit optional header")
    sections = []
    table = optional + u16(data, pe + 20)
    for i in range(u16(data, pe + 6)):
        at = table + 40 * i
        sections.append({
            "header": at,
            "name": bytes(data[at:at + 8]).rstrip(b"\0").decode("ascii", "replace"),
            "virtual_size": u32(data, at + 8),
            "rva": u32(data, at + 12),
            "raw_size": u32(data, at + 16),
            "raw_offset": u32(data, at + 20),
        })
    return pe, optional, sections


def file_offset(sections, rva):
    for s in sections:
        if s["rva"] <= rva < s["rva"] + s["raw_size"]:
            return s["raw_offset"] + rva - s["rva"]
    raise Refused("address 0x%x is in no section's file data" % rva)


def checksum(data):
    """The header checksum of a file whose checksum field is 0: its 16-bit words added with
    the carries folded back in, plus its length."""
    total = 0
    for (word,) in struct.iter_unpack("<H", data + b"\0" * (len(data) % 2)):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return (total + len(data)) & 0xFFFFFFFF

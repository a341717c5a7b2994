#!/usr/bin/env python3
"""Draws the uninstaller's icon (uninstaller.ico) and its hyperlink cursor (hand.cur).

Both are 32 x 32 pixels: the icon with 16 colours, the cursor, which is black and white only,
in the monochrome form (a quarter of the size). The results are checked in next to the resource
script; run this again after changing a picture:

    python3 scripts/draw_resources.py
"""
import os
import struct

# The 16-colour palette of the oldest displays, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
# Picture letters: palette index; '.' is transparent.
INK = {'K': 0, 'M': 1, 'G': 8, 'S': 7, 'R': 9, 'W': 15, 'B': 12, 'N': 4}

SIZE = 32

# The hyperlink cursor: a pointing hand whose fingertip, the hot spot, is column 12 of row 1.
HAND = [
    "................................",
    "............KK..................",
    "...........KWWK.................",
    "...........KWWK.................",
    "...........KWWK.................",
    "...........KWWK.................",
    "...........KWWKKK...............",
    "...........KWWKWWKKK............",
    "...........KWWKWWKWWKK..........",
    "........KK.KWWKWWKWWKWK.........",
    "........KWKKWWWWWWWWKWWK........",
    "........KWWKWWWWWWWWWWWK........",
    ".........KWKWWWWWWWWWWWK........",
    ".........KWWWWWWWWWWWWK.........",
    "..........KWWWWWWWWWWWK.........",
    "..........KWWWWWWWWWWK..........",
    "...........KWWWWWWWWWK..........",
    "...........KWWWWWWWWWK..........",
    "...........KKKKKKKKKKK..........",
] + ["." * SIZE] * (SIZE - 19)
HAND_HOT_SPOT = (12, 1)


def draw_bin():
    """The program's icon: a waste bin with its lid lifted."""
    rows = [["."] * SIZE for _ in range(SIZE)]

    def put(x, y, letter):
        rows[y][x] = letter

    # Handle and lid.
    for x in range(12, 20):
        put(x, 2, "K")
    for y in range(3, 5):
        put(12, y, "K")
        put(19, y, "K")
        for x in range(13, 19):
            put(x, y, "S")
    for y in range(5, 9):
        for x in range(4, 28):
            edge = y in (5, 8) or x in (4, 27)
            put(x, y, "K" if edge else ("W" if y == 6 else "S"))
    # Body: narrowing towards the bottom, with grooves and a lit left side.
    for y in range(10, 30):
        inset = (y - 10) // 7
        left, right = 6 + inset, 25 - inset
        for x in range(left, right + 1):
            if y in (10, 29) or x in (left, right):
                letter = "K"
            elif x == left + 1:
                letter = "W"
            elif x in (11, 15, 16, 20) and 12 <= y <= 27:
                letter = "G"
            else:
                letter = "S"
            put(x, y, letter)
    return ["".join(r) for r in rows]


def mask_row(row):
    """The AND mask of one row: 1 where the picture is transparent."""
    bits = 0
    for c in row:
        bits = (bits << 1) | (1 if c == "." else 0)
    return struct.pack(">I", bits)


def image_bits(picture):
    """BITMAPINFOHEADER, palette, colour bits and mask of one 4-bit image, rows bottom-up."""
    assert len(picture) == SIZE and all(len(r) == SIZE for r in picture)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0,
                         SIZE * SIZE // 2 + SIZE * SIZE // 8, 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    colour = b""
    mask = b""
    for row in reversed(picture):
        indices = [0 if c == "." else INK[c] for c in row]
        colour += bytes((indices[i] << 4) | indices[i + 1] for i in range(0, SIZE, 2))
        mask += mask_row(row)
    return header + palette + colour + mask


def monochrome_bits(picture):
    """The same for a 1-bit image of black (K) and white (W): colour bit 1 is white."""
    assert len(picture) == SIZE and all(len(r) == SIZE for r in picture)
    assert set("".join(picture)) <= set(".KW")
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 1, 0,
                         SIZE * SIZE // 8 * 2, 0, 0, 2, 0)
    palette = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    colour = b""
    mask = b""
    for row in reversed(picture):
        bits = 0
        for c in row:
            bits = (bits << 1) | (1 if c == "W" else 0)
        colour += struct.pack(">I", bits)
        mask += mask_row(row)
    return header + palette + colour + mask


def resource_file(kind, picture, hot_spot=(0, 0)):
    """An .ico (kind 1, 16 colours) or .cur (kind 2, monochrome) file holding the one picture."""
    if kind == 1:
        image = image_bits(picture)
        colours, planes, bit_count = 16, 1, 4
    else:
        image = monochrome_bits(picture)
        colours, (planes, bit_count) = 2, hot_spot
    directory = struct.pack("<HHH", 0, kind, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, colours, 0, planes, bit_count, len(image),
                        6 + 16)
    return directory + entry + image


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "uninstaller",
                        "resources")
    with open(os.path.join(here, "uninstaller.ico"), "wb") as f:
        f.write(resource_file(1, draw_bin()))
    with open(os.path.join(here, "hand.cur"), "wb") as f:
        f.write(resource_file(2, HAND, HAND_HOT_SPOT))


if __name__ == "__main__":
    main()

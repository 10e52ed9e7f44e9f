#!/usr/bin/env python3
"""Writes print.bmp: the print button's picture, 32 x 16 in 16 colours, the
normal printer on the left and its greyed twin on the right, on the olive
background that the button draws transparent. Run from this folder."""
import struct

PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
           (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]

# '.' olive background, 'k' black, 'w' white, 's' silver, 'g' grey, 'y' yellow.
PRINTER = [
    "................",
    "....kkkkkkkk....",
    "....kwwwwwwk....",
    "....kwkkkkwk....",
    "....kwwwwwwk....",
    "..kkkkkkkkkkkk..",
    ".kssssssssssssk.",
    ".kssssssssssyyk.",
    ".kggggggggggggk.",
    ".kkkkkkkkkkkkkk.",
    "..kswwwwwwwwsk..",
    "...kwkkkkkkwk...",
    "...kwwwwwwwwk...",
    "...kwkkkkkwwk...",
    "...kkkkkkkkkk...",
    "................",
]
NORMAL = {'.': 3, 'k': 0, 'w': 15, 's': 7, 'g': 8, 'y': 11}
GREYED = {'.': 3, 'k': 8, 'w': 15, 's': 7, 'g': 7, 'y': 7}

rows = [[NORMAL[c] for c in line] + [GREYED[c] for c in line] for line in PRINTER]
width, height = 32, 16
stride = width // 2  # 4 bits a pixel, already a multiple of 4 bytes
pixels = b"".join(bytes((r[x] << 4) | r[x + 1] for x in range(0, width, 2)) for r in reversed(rows))
palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
offset = 14 + 40 + len(palette)
header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
with open("print.bmp", "wb") as out:
    out.write(header + info + palette + pixels)

#!/usr/bin/env python3
"""Draws the two 16-colour button pictures of the entry page (run from
forms/pictures): 32 x 16 pixels, the normal image left and the disabled one
right; the bottom-left pixel's colour (olive) is the transparent one."""

import struct

# The 16 colours of the standard Windows palette, by the letters used below.
PALETTE = [
    ('k', (0, 0, 0)), ('m', (128, 0, 0)), ('g', (0, 128, 0)), ('o', (128, 128, 0)),
    ('n', (0, 0, 128)), ('p', (128, 0, 128)), ('t', (0, 128, 128)), ('s', (128, 128, 128)),
    ('l', (192, 192, 192)), ('r', (255, 0, 0)), ('G', (0, 255, 0)), ('y', (255, 255, 0)),
    ('b', (0, 0, 255)), ('P', (255, 0, 255)), ('c', (0, 255, 255)), ('w', (255, 255, 255)),
]
INDEX = {letter: i for i, (letter, _) in enumerate(PALETTE)}

# A hand writing on a white sheet with a yellow pencil.
INSERT = [
    "oooooooooooooooo",
    "oooooooooooooksk",
    "ooooooooooookyyk",
    "ooksssssssskyyko",
    "ookwwwwwwwkyyklo",
    "ookwsssswkyykwko",
    "ookwwwwwkyykwwko",
    "ookwssskyykwwwko",
    "ookwwwwkkkllkwko",
    "ookwsssklwllllko",
    "ookwwwwwkllllllk",
    "ookwssssskllllko",
    "ookwwwwwwwkkkkoo",
    "ookwwwwwwwwwkooo",
    "ookkkkkkkkkkkooo",
    "oooooooooooooooo",
]

# A yellow filing cabinet with two drawers.
CABINET = [
    "oooooooooooooooo",
    "ooookkkkkkkkkooo",
    "ooookyyyyyyyykoo",
    "ooookysssssssyko",
    "ooookyskkkkksyko",
    "ooookysyykyysyko",
    "ooookysssssssyko",
    "ooookyyyyyyyyyko",
    "ooookysssssssyko",
    "ooookyskkkkksyko",
    "ooookysyykyysyko",
    "ooookysssssssyko",
    "ooookyyyyyyyyyko",
    "ooookkkkkkkkkkko",
    "ooookkoooooookko",
    "oooooooooooooooo",
]


def disabled(rows):
    """The greyed look: every drawn pixel grey, the white of light parts kept."""
    def grey(c):
        if c == 'o':
            return 'o'
        return 'w' if c in 'wyl' else 's'
    return ["".join(grey(c) for c in row) for row in rows]


def write_bmp(path, rows):
    width, height = len(rows[0]), len(rows)
    stride = ((width * 4 + 31) // 32) * 4
    pixels = b""
    for row in reversed(rows):  # bottom-up
        line = bytearray()
        for x in range(0, width, 2):
            line.append(INDEX[row[x]] << 4 | INDEX[row[x + 1]])
        pixels += bytes(line) + b"\0" * (stride - len(line))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for _, (r, g, b) in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 3780, 3780, 16, 0)
    with open(path, "wb") as out:
        out.write(header + info + palette + pixels)


for name, image in (("insert.bmp", INSERT), ("post.bmp", CABINET)):
    assert all(len(r) == 16 for r in image) and len(image) == 16, name
    write_bmp(name, [a + b for a, b in zip(image, disabled(image))])

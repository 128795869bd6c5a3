#!/usr/bin/env python3
"""Writes the application icon: one 32x32 image in 16 colours (4 bits per
pixel), a stylised bat over a document. Run once; the .ico is committed."""
import struct
import sys

PALETTE = [  # the 16 standard VGA colours, as B, G, R, 0
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]

ART = [  # 32 rows, top first; '.' transparent, hex digit = palette index
    "................................",
    "................................",
    "......ffffffffffffffffff........",
    "......f7777777777777777ff.......",
    "......f77777777777777777ff......",
    "......f777777777777777777f......",
    "......f7888888888888887777f.....",
    "......f777777777777777777f......",
    "......f7888888888888887777f.....",
    "......f777777777777777777f......",
    "......f78888888888887777f.......",
    "......f777777777777777777f......",
    "...4..f777777777777777777f..4...",
    "..44..f77777777777777777f...44..",
    ".444.4f4777777777777777f4.4.444.",
    ".4444444447777777777744444444444",
    "44444444444447777744444444444444",
    "444444444444444444444444444444.4",
    "4444.44444444444444444444444.444",
    "444...444444444444444444444...44",
    "44.....4444444444444444444.....4",
    "4.......44444444444444444.......",
    "......f77744444444444447f.......",
    "......f77777444444444777f.......",
    "......f777777744444777777f......",
    "......f7777777777477777777f.....",
    "......f777777777777777777f......",
    "......f777777777777777777f......",
    "......f777777777777777777f......",
    "......ffffffffffffffffffff......",
    "................................",
    "................................",
]


def main(out_path):
    rows = [row.ljust(32, ".")[:32] for row in ART]
    xor = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # bottom-up
        nibbles = [0 if c == "." else int(c, 16) for c in row]
        for i in range(0, 32, 2):
            xor.append(nibbles[i] << 4 | nibbles[i + 1])
        bits = 0
        for c in row:
            bits = bits << 1 | (1 if c == "." else 0)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    image = header + palette + bytes(xor) + bytes(mask)
    icon = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 32, 32, 16, 0, 1, 4, len(image), 22) + image
    with open(out_path, "wb") as f:
        f.write(icon)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "quorrinbat.ico")

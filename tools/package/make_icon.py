#!/usr/bin/env python3
"""Draws the game's 256x256 icon (a rescue crosshair on a dark rounded square) as rescate.png."""
import math
import os
import struct
import zlib

N = 256


def pixel(x, y):
    cx = cy = (N - 1) / 2
    # Rounded square: transparent outside the corners.
    r, m = 40, 8
    qx = max(abs(x - cx) - (cx - m - r), 0)
    qy = max(abs(y - cy) - (cy - m - r), 0)
    if math.hypot(qx, qy) > r:
        return (0, 0, 0, 0)
    d = math.hypot(x - cx, y - cy)
    orange = (255, 140, 32, 255)
    if 78 <= d <= 92:
        return orange
    if (abs(x - cx) <= 7 and (abs(y - cy) >= 40 and abs(y - cy) <= 108)) or \
       (abs(y - cy) <= 7 and (abs(x - cx) >= 40 and abs(x - cx) <= 108)):
        return orange
    if d <= 18:
        return (240, 240, 230, 255)
    shade = int(40 + 30 * (1 - y / N))
    return (shade // 2, shade, shade // 2 + 10, 255)


def main():
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(N)) for y in range(N))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 6, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "rescate.png"), "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()

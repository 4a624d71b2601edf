"""holds_pixels.py PICTURE.bmp PIXELS.rgba [LEVELS]

The 32-bit BMP file that qhost wrote must hold the pixels given as straight RGBA, top row first, and no others; with
LEVELS, each of their channels may be that many levels off.
"""
import struct
import sys
from pathlib import Path

picture, pixels, levels = sys.argv[1], Path(sys.argv[2]).read_bytes(), int((sys.argv[3:] or [0])[0])
data = Path(picture).read_bytes()
start, = struct.unpack_from("<I", data, 10)
width, height = struct.unpack_from("<ii", data, 18)
rows = range(height - 1, -1, -1) if height > 0 else range(-height)
held = b"".join(bytes((r, g, b, a))
                for y in rows for b, g, r, a in struct.iter_unpack("4B", data[start + 4 * width * y:][:4 * width]))
if len(held) != len(pixels) or any(abs(a - b) > levels for a, b in zip(held, pixels)):
    wrong = sum(held[i:i + 4] != pixels[i:i + 4] for i in range(0, max(len(held), len(pixels)), 4))
    sys.exit(f"{picture} differs from {sys.argv[2]} in {wrong} of {len(pixels) // 4} pixels, at {width} x {height}"
             f" (by more than {levels} levels in some)")

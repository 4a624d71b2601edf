"""shrink_picture.py IN.bmp OUT.bmp FACTOR

Keeps every FACTOR-th pixel of every FACTOR-th row of a 32-bit BMP file, as qhost writes them: a small frame with all
that the big one shows.
"""
import struct
import sys
from pathlib import Path

source, target, factor = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = Path(source).read_bytes()
start, = struct.unpack_from("<I", data, 10)
width, height = struct.unpack_from("<ii", data, 18)
columns, rows = range(0, width, factor), range(0, abs(height), factor)
pixels = b"".join(data[start + 4 * (width * y + x):][:4] for y in rows for x in columns)
header = bytearray(data[:start])
struct.pack_into("<I", header, 2, start + len(pixels))
struct.pack_into("<ii", header, 18, len(columns), len(rows) if height > 0 else -len(rows))
struct.pack_into("<I", header, 34, len(pixels))
Path(target).write_bytes(bytes(header) + pixels)

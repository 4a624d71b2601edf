"""compare_pictures.py equal|odd-pixels|near|lettering|size WINDOWS.bmp LINUX.bmp

odd-pixels: one in a thousand may differ, as two maths libraries make them.
near: as odd-pixels, or else more, but by one level at most: a narrow beam on a small frame turns on a few last places.
lettering: the two may be lettered in different fonts, but with about as much ink.
size: of the same size; their pixels are not compared.
"""
import sys
from pathlib import Path

rule, *files = sys.argv[1:]
windows, linux = (Path(file).read_bytes() for file in files)
if windows == linux:
    sys.exit()
start = int.from_bytes(linux[10:14], "little")
if windows[:start] != linux[:start]:
    sys.exit(f"{files[0]} has another size than {files[1]}")

pixels = range(start, len(linux), 4)
brighter_by = [sum(windows[i:i + 3]) - sum(linux[i:i + 3]) for i in pixels if windows[i:i + 4] != linux[i:i + 4]]
plain = [step for step in brighter_by if abs(step) > 24]
extra_ink = -sum(step for step in plain if step < 0)
missing_ink = sum(step for step in plain if step > 0)
odd_pixels = len(brighter_by) <= len(pixels) / 1000
agree = {"equal": False,
         "odd-pixels": odd_pixels,
         "near": odd_pixels or all(abs(a - b) <= 1 for a, b in zip(windows[start:], linux[start:])),
         "lettering": len(plain) <= len(pixels) / 8 and missing_ink <= 3 * extra_ink + 10_000,
         "size": True}[rule]
if not agree:
    sys.exit(f"{files[0]} differs from {files[1]} in {len(brighter_by)} of {len(pixels)} pixels (rule: {rule})")

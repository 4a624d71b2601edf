"""make_pictures.py FOLDER

Writes picture files for the reader to take or refuse, and FOLDER/pictures.txt, a line for each: its name, then what
every build of qhost must make of it:
  equal   read, and the same pixels as NAME.rgba holds (straight RGBA, top row first)
  near    read, and each pixel within a level of NAME.rgba's, as two JPEG decoders round
  size    read, at the same size on every build; decoders upsample a JPEG's colour in their own ways, so no pixel is
          compared
  damaged refused in one line (exit 2), or as a kind that is not read
  differs refused on Linux as damaged (exit 2); read on Windows, whose codecs do not look for that damage
The PNGs are written here, with Python's zlib, in every colour type and depth, and the BMPs in several depths, headers
and codings; the JPEGs by cjpeg, and the pixels of one by djpeg.
"""
import struct
import subprocess
import sys
import zlib
from pathlib import Path

folder = Path(sys.argv[1])
table = []
WIDTH, HEIGHT = 13, 7  # odd sizes, so that rows of 1, 2 and 4 bits end within a byte


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(depth, colour, rows, extra=b"", interlace=0, idat=None):
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, depth, colour, 0, 0, interlace)
    data = idat if idat is not None else zlib.compress(b"".join(rows_bytes(rows)))
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def rows_bytes(rows):
    for line in rows:
        yield b"\0" + line


def packed(samples, depth):
    """A row of samples of `depth` bits each, packed from the high bits down as PNG packs them."""
    if depth >= 8:
        return b"".join(s.to_bytes(depth // 8, "big") for s in samples)
    bits = "".join(format(s, f"0{depth}b") for s in samples)
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def sample(x, y, channel, depth):
    return (x * 37 + y * 71 + channel * 113 + x * y * 5) % (1 << depth)


def to8(value, depth):
    """A sample widened or narrowed to 8 bits as readers do: by repeating its bits, or keeping the high byte."""
    if depth == 16:
        return value >> 8
    return value * 255 // ((1 << depth) - 1)


def save(name, data, expect, rgba=None):
    (folder / name).write_bytes(data)
    if rgba is not None:
        (folder / (name + ".rgba")).write_bytes(bytes(rgba))
    table.append(name + "\t" + expect)


def grey(depth, alpha=False, key=None):
    rows, rgba = [], []
    for y in range(HEIGHT):
        values = []
        for x in range(WIDTH):
            g = sample(x, y, 0, depth)
            a = sample(x, y, 3, depth) if alpha else None
            values += [g] + ([a] if alpha else [])
            level = to8(g, depth)
            opaque = 0 if key is not None and g == key else 255
            rgba += [level, level, level, to8(a, depth) if alpha else opaque]
        rows.append(packed(values, depth))
    return rows, rgba


def colour(depth, alpha=False):
    rows, rgba = [], []
    for y in range(HEIGHT):
        values = []
        for x in range(WIDTH):
            pixel = [sample(x, y, c, depth) for c in range(4 if alpha else 3)]
            values += pixel
            rgba += [to8(v, depth) for v in pixel] + ([] if alpha else [255])
        rows.append(packed(values, depth))
    return rows, rgba


for depth in (1, 2, 4, 8, 16):
    rows, rgba = grey(depth)
    save(f"grey{depth}.png", png(depth, 0, rows), "equal", rgba)
for depth in (8, 16):
    rows, rgba = grey(depth, alpha=True)
    save(f"grey-alpha{depth}.png", png(depth, 4, rows), "equal", rgba)
    rows, rgba = colour(depth)
    save(f"rgb{depth}.png", png(depth, 2, rows), "equal", rgba)
    rows, rgba = colour(depth, alpha=True)
    save(f"rgba{depth}.png", png(depth, 6, rows), "equal", rgba)

# A grey level and a colour keyed as transparent.
rows, rgba = grey(8, key=sample(3, 2, 0, 8))
save("grey8-keyed.png", png(8, 0, rows, chunk(b"tRNS", struct.pack(">H", sample(3, 2, 0, 8)))), "equal", rgba)
rows, rgba = colour(8)
key = [sample(4, 5, c, 8) for c in range(3)]
for i in range(0, len(rgba), 4):
    if rgba[i:i + 3] == key:
        rgba[i + 3] = 0
save("rgb8-keyed.png", png(8, 2, rows, chunk(b"tRNS", struct.pack(">HHH", *key))), "equal", rgba)

# Palettes of each depth, the first entries partly transparent.
for depth in (1, 2, 4, 8):
    entries = [((i * 83) % 256, (i * 29 + 7) % 256, (255 - i * 53) % 256) for i in range(1 << depth)]
    alphas = [(i * 97 + 31) % 256 for i in range(min(len(entries), 3))]
    rows, rgba = [], []
    for y in range(HEIGHT):
        indices = [sample(x, y, 0, depth) for x in range(WIDTH)]
        rows.append(packed(indices, depth))
        for i in indices:
            rgba += list(entries[i]) + [alphas[i] if i < len(alphas) else 255]
    extra = chunk(b"PLTE", b"".join(bytes(e) for e in entries)) + chunk(b"tRNS", bytes(alphas))
    save(f"palette{depth}.png", png(depth, 3, rows, extra), "equal", rgba)

# Colour chunks that no reader here applies: pixels as the file keeps them.
rows, rgba = colour(8, alpha=True)
gamma = chunk(b"gAMA", struct.pack(">I", 45455)) + chunk(b"cHRM", struct.pack(">8I", *[31270, 32900] * 4))
save("rgba8-gamma.png", png(8, 6, rows, gamma), "equal", rgba)


def adam7(rows_of_pixels, bytes_per_pixel):
    """The seven passes of an interlaced picture of whole-byte pixels, each row behind its filter byte."""
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    out = b""
    for x0, y0, dx, dy in passes:
        for y in range(y0, HEIGHT, dy):
            line = b"".join(rows_of_pixels[y][x * bytes_per_pixel:(x + 1) * bytes_per_pixel]
                            for x in range(x0, WIDTH, dx))
            if line:
                out += b"\0" + line
    return out


rows, rgba = colour(8, alpha=True)
save("rgba8-interlaced.png", png(8, 6, rows, interlace=1, idat=zlib.compress(adam7(rows, 4))), "equal", rgba)

# Image data split across chunks, as many writers split it, after a chunk of text.
rows, rgba = colour(8)
data = zlib.compress(b"".join(rows_bytes(rows)))
split = png(8, 2, rows).replace(chunk(b"IDAT", data),
                               chunk(b"tEXt", b"Title\0split") + chunk(b"IDAT", data[:9]) + chunk(b"IDAT", data[9:]))
save("rgb8-split.png", split, "equal", rgba)

# A sound file: bytes after the end of the zlib stream belong to no pixel.
save("rgb8-trailing.png", png(8, 2, rows, idat=data + b"\0\0\0\0"), "equal", rgba)

# Damage of each kind that a PNG reader checks.
sound = png(8, 2, rows)
at = sound.index(b"IDAT") + 4 + len(data) // 2
save("flipped-data.png", sound[:at] + bytes([sound[at] ^ 0x10]) + sound[at + 1:], "damaged")
save("flipped-header.png", sound[:20] + bytes([sound[20] ^ 0x10]) + sound[21:], "damaged")
bad_adler = data[:-1] + bytes([data[-1] ^ 1])
save("adler.png", png(8, 2, rows, idat=bad_adler), "damaged")
save("cut.png", sound[:len(sound) // 2], "damaged")
save("text.png", b"not a picture at all", "damaged")
save("unpacks.png", png(8, 2, rows, idat=b"\x78\x9c\x07\0\0\0\0"), "damaged")
# Four rows of a picture that claims 20000 x 20000: a 32-bit build has no room for what the codecs would decode.
header = struct.pack(">IIBBBBB", 20000, 20000, 8, 6, 0, 0, 0)
claims = zlib.compress(b"\0" * (20000 * 4 + 1) * 4)
save("claims.png", b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", claims) + chunk(b"IEND", b""), "damaged")
# A BMP of 26 KB that claims 23171 x 16384 in 24 bits, as much as a reader takes in RGBA: damaged, not out of memory.
pixels = 26 * 1024
info = struct.pack("<IiiHHIIiiII", 40, 23171, 16384, 1, 24, 0, 0, 2835, 2835, 0, 0)
save("claims.bmp", b"BM" + struct.pack("<IHHI", 14 + 40 + pixels, 0, 0, 14 + 40) + info + b"\0" * pixels, "damaged")
# A row as wide as a PNG can say, in 69 bytes, and in 16 bits, interlaced: refused from the header on every build.
for name, depth, interlace, data in (("wide.png", 8, 0, zlib.compress(b"\0" * 4)),
                                     ("deep.png", 16, 1, zlib.compress(b"\0" * 21000, 0))):
    header = struct.pack(">IIBBBBB", 2**31 - 1, 1, depth, 6, 0, 0, interlace)
    save(name, b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b""), "damaged")
# Damage that Wine's codecs read past: a stream that breaks after the rows (a block of fixed codes whose first match
# names distance code 30), an index past a palette of 3, and transparency for 4 entries of a palette of 3.
raw = b"".join(rows_bytes(rows)) + b"\0" * 8
breaks = b"\x78\x01" + struct.pack("<BHH", 0, len(raw), len(raw) ^ 0xFFFF) + raw + b"\x03\x3e"
save("breaks-after-rows.png", png(8, 2, rows, idat=breaks), "differs")
three = chunk(b"PLTE", bytes(range(9)))
indices = [packed([sample(x, y, 0, 2) for x in range(WIDTH)], 2) for y in range(HEIGHT)]
save("past-the-palette.png", png(2, 3, indices, three), "differs")
within = [packed([sample(x, y, 0, 2) % 3 for x in range(WIDTH)], 2) for y in range(HEIGHT)]
save("long-transparency.png", png(2, 3, within, three + chunk(b"tRNS", b"\x10\x20\x30\x40")), "differs")


def bmp(depth, rows, size=40, compression=0, masks=(), palette=b"", colours=0, gap=0, top_down=False, offset=None):
    """A BMP of WIDTH x HEIGHT around `rows`, its pixels in the file's order; masks follow a header of 40 bytes and lie
    in a longer one."""
    if size == 12:
        info = struct.pack("<IHHHH", 12, WIDTH, HEIGHT, 1, depth)
    else:
        info = struct.pack("<IiiHHIIiiII", size, WIDTH, -HEIGHT if top_down else HEIGHT, 1, depth, compression, 0,
                           2835, 2835, colours, 0)
        if size > 40:
            info += b"".join(struct.pack("<I", m) for m in masks)
        info = info.ljust(size, b"\0") + (b"".join(struct.pack("<I", m) for m in masks) if size == 40 else b"")
    start = 14 + len(info) + len(palette) + gap
    data = b"".join(rows)
    return (b"BM" + struct.pack("<IHHI", start + len(data), 0, 0, start if offset is None else offset) + info +
            palette + b"\0" * gap + data)


def bmp_rows(values, depth, top_down=False):
    """Rows of samples from the top, packed and padded as a BMP packs them, in the file's order."""
    rows = []
    for line in values:
        row = b"".join(v.to_bytes(depth // 8, "little") for v in line) if depth > 8 else packed(line, depth)
        rows.append(row + b"\0" * (-len(row) % 4))
    return rows if top_down else rows[::-1]


def entries(count):
    return [((i * 83) % 256, (i * 29 + 7) % 256, (255 - i * 53) % 256) for i in range(count)]


def bgr0(colours, spare=b"\0"):
    return b"".join(bytes((b, g, r)) + spare for r, g, b in colours)


def level(value, mask):
    """A mask's value as 8 bits: its share of the mask's largest, in 256ths, 255 at most."""
    if not mask:
        return 255
    shift = (mask & -mask).bit_length() - 1
    return min(255, ((value & mask) >> shift) * 256 // (mask >> shift))


# BMPs of each depth, header and coding, top-down ones among them: the same pixels on every build.
pixels = [[sample(x, y, 0, 24) for x in range(WIDTH)] for y in range(HEIGHT)]
save("top-down.bmp", bmp(24, bmp_rows(pixels, 24, True), top_down=True), "equal",
     [c for line in pixels for v in line for c in (v >> 16, v >> 8 & 255, v & 255, 255)])
spare = [[v | (x + 1) << 24 for x, v in enumerate(line)] for line in pixels]
save("spare-byte.bmp", bmp(32, bmp_rows(spare, 32)), "equal",
     [c for line in pixels for v in line for c in (v >> 16, v >> 8 & 255, v & 255, 255)])
for depth, size, masks in ((16, 56, (0xF800, 0x7E0, 0x1F, 0)), (32, 124, (0xFF0000, 0xFF00, 0xFF, 0xFF000000))):
    values = [[(x * 0x2F1B + y * 0x6D3 + x * y * 0x3F7) * (0x10001 if depth == 32 else 1) % (1 << depth)
               for x in range(WIDTH)] for y in range(HEIGHT)]
    save(f"masks{depth}.bmp", bmp(depth, bmp_rows(values, depth, True), size, 3, masks, top_down=True), "equal",
         [level(v, m) for line in values for v in line for m in (masks[0], masks[1], masks[2], masks[3])])
indices = [[sample(x, y, 0, 8) % 5 for x in range(WIDTH)] for y in range(HEIGHT)]
colours = entries(5)
save("palette4-short.bmp", bmp(4, bmp_rows(indices, 4), palette=bgr0(colours), colours=5, gap=6), "equal",
     [c for line in indices for i in line for c in colours[i] + (255,)])
save("os2-palette8.bmp", bmp(8, bmp_rows(indices, 8), 12, palette=bgr0(entries(256), b"")), "equal",
     [c for line in indices for i in line for c in entries(256)[i] + (255,)])
# RLE8 and RLE4 from the bottom row: runs, pixels as they are, a move 3 right and 2 up, the ends of a line and of the
# bitmap; what the codes pass over is the palette's first colour.
runs = {8: b"\x05\x01\x00\x04\x02\x03\x04\x01\x04\x02\x00\x00\x0d\x03\x00\x00\x00\x02\x03\x02\x06\x04\x00\x01",
        4: b"\x05\x12\x00\x04\x34\x12\x04\x33\x00\x00\x0d\x41\x00\x00\x00\x02\x03\x02\x06\x24\x00\x01"}
shown = {8: [[1] * 5 + [2, 3, 4, 1] + [2] * 4, [3] * 13, [0] * 13, [0] * 13, [0] * 3 + [4] * 6 + [0] * 4],
         4: [[1, 2, 1, 2, 1, 3, 4, 1, 2, 3, 3, 3, 3], [4, 1] * 6 + [4], [0] * 13, [0] * 13,
             [0] * 3 + [2, 4] * 3 + [0] * 4]}
for depth in (8, 4):
    picture = [[0] * WIDTH for _ in range(HEIGHT)]
    for row, line in enumerate(shown[depth]):
        picture[HEIGHT - 1 - row] = line
    save(f"rle{depth}.bmp", bmp(depth, [runs[depth]], compression=1 if depth == 8 else 2, palette=bgr0(entries(5)),
                                colours=5), "equal", [c for line in picture for i in line for c in entries(5)[i] + (255,)])
# Damaged BMPs, and one of a kind that is not read.
save("palette-inside.bmp", bmp(4, bmp_rows(indices, 4), palette=bgr0(entries(16)), offset=14 + 40 + 20), "damaged")
save("beyond-palette.bmp", bmp(4, bmp_rows(indices, 4), palette=bgr0(entries(3)), colours=3), "damaged")
save("jpeg-inside.bmp", bmp(24, [b"\xff\xd8\xff\xe0" + b"\0" * 60], compression=4), "damaged")



def segments(jpeg):
    """The marker segments before the scan, by their markers: where each starts and ends."""
    at, found = 2, {}
    while jpeg[at + 1] != 0xDA:
        length, = struct.unpack_from(">H", jpeg, at + 2)
        found.setdefault(jpeg[at + 1], []).append((at, at + 2 + length))
        at += 2 + length
    return found


# A baseline JPEG of 300 x 200, with sharp edges of colour.
ppm = b"P6 300 200 255\n" + bytes((x * 7 + y * 3 + c * 90) % 256 for y in range(200) for x in range(300) for c in range(3))
jpeg = subprocess.run(["cjpeg", "-quality", "90", "-baseline"], input=ppm, capture_output=True, check=True).stdout
save("sound.jpg", jpeg, "size")
# Colour kept at every pixel, so that decoders differ in no upsampling but round alike; the pixels are libjpeg-turbo's.
full = subprocess.run(["cjpeg", "-quality", "90", "-sample", "1x1"], input=ppm, capture_output=True, check=True).stdout
decoded = subprocess.run(["djpeg", "-pnm"], input=full, capture_output=True, check=True).stdout
rgb = decoded[decoded.index(b"255\n") + 4:]
pixels = b"".join(rgb[i:i + 3] + b"\xFF" for i in range(0, len(rgb), 3))
save("full-colour.jpg", full, "near", pixels)
save("cut.jpg", jpeg[:len(jpeg) // 2], "damaged")
# cjpeg codes with the standard's Huffman tables; without them, as motion JPEG frames are, the file shows the same.
without = full
for start, end in reversed(segments(full)[0xC4]):
    without = without[:start] + without[end:]
save("no-huffman-tables.jpg", without, "near", pixels)
# A JFIF revision that libjpeg does not know, 3.01, warns of the header alone.
jfif, = segments(full)[0xE0]
save("jfif-3.jpg", full[:jfif[0] + 9] + b"\x03\x01" + full[jfif[0] + 11:], "near", pixels)
found = segments(jpeg)
# Its quantisation tables taken out: the scan refers to tables that were never defined.
without = jpeg
for start, end in reversed(found[0xDB]):
    without = without[:start] + without[end:]
save("no-tables.jpg", without, "damaged")

(folder / "pictures.txt").write_text("\n".join(table) + "\n")

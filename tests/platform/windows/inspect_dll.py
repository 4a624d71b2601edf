"""inspect_dll.py FILE NAME CATEGORY OUT_FLAGS DESCRIPTION_FILE TITLE_FILE

Checks a 32-bit plug-in from outside, as the host and Windows' loader will find it.
"""
import re
import struct
import subprocess
import sys
from pathlib import Path

WINDOWS_LIBRARIES = {"gdi32.dll", "glu32.dll", "kernel32.dll", "msvcrt.dll", "opengl32.dll", "user32.dll"}
BITMAP, STRING_TABLE, US_ENGLISH = 2, 6, 1033


def objdump(*arguments):
    return subprocess.check_output(["i686-w64-mingw32-objdump", *arguments], text=True, errors="replace")


def read_resources(file):
    """{(type, name, language): bytes}"""
    row = re.search(r"\.rsrc +(\w+) +(\w+) +\w+ +(\w+)", objdump("--section-headers", file))
    size, address, offset = (int(field, 16) for field in row.groups())
    address -= int(re.search(r"ImageBase\s+(\w+)", objdump("--private-headers", file))[1], 16)
    section = Path(file).read_bytes()[offset:offset + size]
    is_offset = 1 << 31

    def walk(at, path):
        for entry in range(sum(struct.unpack_from("<2H", section, at + 12))):
            key, target = struct.unpack_from("<2I", section, at + 16 + 8 * entry)
            if key & is_offset:
                key = counted_wide_text(section[key - is_offset:])
            if target & is_offset:
                yield from walk(target - is_offset, (*path, key))
            else:
                start, length = struct.unpack_from("<2I", section, target)
                yield (*path, key), section[start - address:][:length]

    return dict(walk(0, ()))


def counted_wide_text(data):
    return data[2:][:2 * int.from_bytes(data[:2], "little")].decode("utf-16-le")


def read_pipl(data):
    """The header, then (vendor, key, id, value) for each property, then whatever follows the last."""
    *header, count = struct.unpack_from("<HII", data)
    properties, rest = [], data[10:]
    for _ in range(count):
        vendor, key, identifier, length = struct.unpack_from("<4s4sII", rest)
        properties.append((vendor[::-1].decode(), key[::-1].decode(), identifier, rest[16:16 + length]))
        rest = rest[16 + length + -length % 4:]
    return [header, *properties, rest]


def expected_pipl(name, category, out_flags):
    def number(value):
        return struct.pack("<I", value)

    def counted(text):
        return bytes([len(text)]) + text.encode() + bytes(-(1 + len(text)) % 4)

    values = dict(kind=b"eFKT"[::-1], name=counted(name), catg=counted(category), vers=number(0x30000),
                  wx86=b"main\0\0\0\0", ePVR=number(2), eSVR=number(11), eVER=number(525825), eMNA=counted(name),
                  eINF=bytes(2), eGLO=number(out_flags), aeFL=number(0), aeRD=number(0))
    return [[1, 0], *(("8BIM", key, 0, value) for key, value in values.items()), b""]


def own_functions(file):
    """{name: instructions}, without the compiler's runtime, whose maths library is written for the x87."""
    listing = objdump("--disassemble", "--no-show-raw-insn", "--no-addresses", file)
    functions = re.findall(r"^<(.*)>:\n((?:\t.*\n)*)", listing, re.MULTILINE)
    return {name: code for name, code in functions if re.search(r"2qv|pluginMain|DllMain@|libraryEntry", name)}


def trusts_callers_stack(code):
    """Whether a function has vectors on the stack, in a way that needs them aligned, without having aligned it."""
    needs_alignment = r"\t(movap[sd]|movdqa|(add|sub|mul|div|min|max)p[sd]) .*\(%esp\)"
    return re.search(needs_alignment, code) and not re.search(r"and +\$0xffffff[cef]0,%esp", code)


def findings(file, name, category, out_flags, description_file, title_file):
    """(what, found, expected)"""
    headers = objdump("--private-headers", file)
    yield "format", re.search(r"file format (\S+)", headers)[1], "pei-i386"
    yield "is a DLL", "\n\tDLL\n" in headers, True
    yield "export count", headers.count("Export RVA"), 1
    yield "exports", re.findall(r"^\t\[ *\d+\] (\S+)$", headers, re.MULTILINE), ["main"]
    yield "foreign imports", set(re.findall(r"dll name: (\S+)", headers.lower())) - WINDOWS_LIBRARIES, set()

    resources = read_resources(file)
    pipl = resources.pop(("PIPL", 16000, US_ENGLISH))
    yield "PiPL", read_pipl(pipl), expected_pipl(name, category, int(out_flags, 16))
    title = resources.pop((BITMAP, "IDB_TITLE", US_ENGLISH))
    yield "title's size and depth", struct.unpack_from("<4xii2xH", title), (300, 50, 24)
    yield "title is the painted one", title == Path(title_file).read_bytes()[14:], True
    strings = resources.pop((STRING_TABLE, 1, US_ENGLISH))
    description = Path(description_file).read_bytes().rstrip(b"\0").decode("latin-1")
    yield "string 1", counted_wide_text(strings[2:]), description
    yield "further resources", list(resources), []

    functions = own_functions(file)
    yield "has its symbols", "_pluginMain" in functions, True
    # Loads and stores remain: the calling convention returns floats on the x87's stack.
    yield "x87 arithmetic", [f for f, code in functions.items() if re.search(r"\tfi?(add|sub|mul|div|sqrt)", code)], []
    # A function's rare paths are moved into a ".cold" one, which runs in its frame.
    trusting = [f for f, code in functions.items() if ".cold" not in f and trusts_callers_stack(code)]
    yield "unaligned frames", trusting, []


faults = [f"{sys.argv[1]}: {what}: {str(found)[:2000]}, not {expected}"
          for what, found, expected in findings(*sys.argv[1:]) if found != expected]
sys.exit("\n".join(faults) or 0)

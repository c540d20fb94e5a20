"""Writes a ZIP archive for the install tests, including hostile ones that no
ordinary tool would make.

    make_zip.py [--zip64] OUT KIND NAME VALUE [KIND NAME VALUE ...]

With --zip64 the archive is laid out as one past 4 GiB is: sizes, offsets and
the directory's end in their 64-bit records.

KIND is "file" (VALUE is the content, stored), "deflated" (the same, deflated),
"bzip2" (the same, in a method the installer does not read), "zeros" (VALUE
zero bytes, deflated), "mode" (VALUE is
an octal mode, applied to the file named before it), "link" (VALUE is the link
target),
"huge" (a small file whose central directory claims VALUE bytes),
"bomb" (VALUE zero bytes, compressed, whose headers claim a single byte),
"badcrc" (a stored file whose recorded checksum is wrong) or "bytes" (a file
whose NAME is written one byte per character, as Latin-1, whatever UTF-8 it
makes or breaks).
"""
import os
import struct
import sys
import zipfile

arguments = sys.argv[1:]
if arguments[0] == "--zip64":
    # Python's own writer switches to the 64-bit records past these limits.
    zipfile.ZIP64_LIMIT = 16
    zipfile.ZIP_FILECOUNT_LIMIT = 1
    arguments = arguments[1:]
out, words = arguments[0], arguments[1:]
claims = {}
modes = {}
for kind, name, value in zip(words[0::3], words[1::3], words[2::3]):
    if kind == "mode":
        modes[name] = int(value, 8)
words = [word for triple in zip(words[0::3], words[1::3], words[2::3]) if triple[0] != "mode" for word in triple]
methods = {"deflated": zipfile.ZIP_DEFLATED, "bzip2": zipfile.ZIP_BZIP2}
raw_names = {}

with zipfile.ZipFile(out, "w") as archive:
    for kind, name, value in zip(words[0::3], words[1::3], words[2::3]):
        if kind == "bytes":
            # Written under an ASCII stand-in of the same length, renamed below.
            # (The arguments come as UTF-8 whatever the locale says.)
            name = os.fsencode(name).decode("utf-8")
            stand_in = "".join(c if ord(c) < 128 else "_" for c in name)
            raw_names[stand_in.encode()] = name.encode("latin-1")
            name = stand_in
        info = zipfile.ZipInfo(name)
        info.create_system = 3
        if kind == "link":
            info.external_attr = (0o120777 << 16)
            archive.writestr(info, value)
        elif kind == "zeros":
            info.external_attr = (0o100644 << 16)
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, bytes(int(value)))
        elif kind == "bomb":
            info.external_attr = (0o100644 << 16)
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, bytes(int(value)))
            claims[name] = (kind, 1)
        else:
            info.external_attr = (0o100000 | modes.get(name, 0o644)) << 16
            info.compress_type = methods.get(kind, zipfile.ZIP_STORED)
            archive.writestr(info, "x" if kind == "huge" else value)
            if kind in ("huge", "badcrc"):
                claims[name] = (kind, int(value) if kind == "huge" else 0)

data = bytearray(open(out, "rb").read())
position = data.find(b"PK\x01\x02")
while position >= 0:
    name_length, = struct.unpack_from("<H", data, position + 28)
    name = data[position + 46:position + 46 + name_length].decode()
    if name in claims:
        kind, size = claims[name]
        if kind == "huge":
            struct.pack_into("<I", data, position + 24, size)
        elif kind == "zeros":
            info.external_attr = (0o100644 << 16)
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, bytes(int(value)))
        elif kind == "bomb":
            local, = struct.unpack_from("<I", data, position + 42)
            struct.pack_into("<I", data, position + 24, size)
            struct.pack_into("<I", data, local + 22, size)
        else:
            crc, = struct.unpack_from("<I", data, position + 16)
            struct.pack_into("<I", data, position + 16, crc ^ 1)
            local, = struct.unpack_from("<I", data, position + 42)
            struct.pack_into("<I", data, local + 14, crc ^ 1)
    position = data.find(b"PK\x01\x02", position + 4)

for signature, name_at in ((b"PK\x03\x04", 26), (b"PK\x01\x02", 28)):
    position = data.find(signature)
    while position >= 0:
        name_length, = struct.unpack_from("<H", data, position + name_at)
        start = position + name_at + (4 if signature == b"PK\x03\x04" else 18)
        name = bytes(data[start:start + name_length])
        if name in raw_names:
            data[start:start + name_length] = raw_names[name]
        position = data.find(signature, position + 4)

open(out, "wb").write(bytes(data))

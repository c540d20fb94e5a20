"""Writes a ZIP archive for the install tests, including hostile ones that no
ordinary tool would make.

    make_zip.py OUT KIND NAME VALUE [KIND NAME VALUE ...]

KIND is "file" (VALUE is the content), "link" (VALUE is the link target),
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

out, words = sys.argv[1], sys.argv[2:]
claims = {}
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
        elif kind == "bomb":
            info.external_attr = (0o100644 << 16)
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, bytes(int(value)))
            claims[name] = (kind, 1)
        else:
            info.external_attr = (0o100644 << 16)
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

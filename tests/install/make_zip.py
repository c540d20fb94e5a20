"""Writes ZIP archives for the install tests, including hostile ones that no
ordinary tool would make, all of a table's archives in one run.

    make_zip.py LIST

LIST holds one archive a line: its path, then its words, each written as
the hex of its UTF-8 and all apart by spaces. The words are triples of KIND,
NAME and VALUE, after any of these options:

  --zip64    laid out as an archive past 4 GiB is: sizes, offsets and the
             directory's end in their 64-bit records.
  --layout L written entry by entry here rather than by Python's writer,
             every file stored, with the end of the archive laid out as L:
             "plain"; "two-end-records" (a ZIP64 end record that lists only
             the entries before a "split" triple, and a regular one that
             lists them all); "count-wrap" (no ZIP64 records, so a count
             past 65,535 wraps round); "shared-data" (each "alias" entry's
             central record points at the data of the file named by its
             VALUE).

KIND is "file" (VALUE is the content, stored), "deflated" (the same, deflated),
"bzip2" (the same, in a method the installer does not read), "zeros" (VALUE
zero bytes, deflated), "mode" (VALUE is an octal mode, applied to the file or
folder of that name), "folder" (a folder entry), "link" (VALUE is the link target),
"huge" (a small file whose central directory claims VALUE bytes),
"bomb" (VALUE zero bytes, compressed, whose headers claim a single byte),
"badcrc" (a stored file whose recorded checksum is wrong), "bytes" (a file
whose NAME is written one byte per character, as Latin-1, whatever UTF-8 it
makes or breaks), "many" (VALUE files named NAME0, NAME1, ..., with --layout
only), "alias" and "split" (with --layout only, as above).
"""
import os
import struct
import sys
import warnings
import zipfile
import zlib

FILE_MODE, LINK_MODE, FOLDER_MODE = 0o100644, 0o120777, 0o040755


def triples(words):
    return list(zip(words[0::3], words[1::3], words[2::3]))


def write_with_python(out, words, zip64):
    zipfile.ZIP64_LIMIT = 16 if zip64 else (1 << 31) - 1
    zipfile.ZIP_FILECOUNT_LIMIT = 1 if zip64 else (1 << 16) - 1
    modes = {name: int(value, 8) for kind, name, value in triples(words) if kind == "mode"}
    claims = {}
    raw_names = {}
    methods = {"deflated": zipfile.ZIP_DEFLATED, "bzip2": zipfile.ZIP_BZIP2}

    with zipfile.ZipFile(out, "w") as archive:
        for kind, name, value in triples(words):
            if kind == "mode":
                continue
            if kind == "bytes":
                # Written under an ASCII stand-in of the same length, renamed below.
                stand_in = "".join(c if ord(c) < 128 else "_" for c in name)
                raw_names[stand_in.encode()] = name.encode("latin-1")
                name = stand_in
            info = zipfile.ZipInfo(name)
            info.create_system = 3
            if kind == "link":
                info.external_attr = LINK_MODE << 16
                archive.writestr(info, value)
            elif kind == "folder":
                info.external_attr = ((0o040000 | modes.get(name, 0o755)) << 16) | 0x10
                archive.writestr(info, "")
            elif kind in ("zeros", "bomb"):
                info.external_attr = (0o100000 | modes.get(name, 0o644)) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                archive.writestr(info, bytes(int(value)))
                if kind == "bomb":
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
            local, = struct.unpack_from("<I", data, position + 42)
            if kind == "huge":
                struct.pack_into("<I", data, position + 24, size)
            elif kind == "bomb":
                struct.pack_into("<I", data, position + 24, size)
                struct.pack_into("<I", data, local + 22, size)
            else:
                crc, = struct.unpack_from("<I", data, position + 16)
                struct.pack_into("<I", data, position + 16, crc ^ 1)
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


def central_record(name, data, mode, offset):
    return struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 0x031E, 20, 0, 0, 0, 0, zlib.crc32(data),
                       len(data), len(data), len(name), 0, 0, 0, 0, mode << 16, offset) + name


def write_by_hand(out, words, layout):
    body = bytearray()
    centrals = []
    offsets = {}
    split_at = None
    for kind, name, value in triples(words):
        if kind == "split":
            split_at = len(centrals)
            continue
        if kind == "alias":
            offset, data, mode = offsets[value]
            centrals.append(central_record(name.encode(), data, mode, offset))
            continue
        if kind == "many":
            entries = [(name + str(i), "", FILE_MODE) for i in range(int(value))]
        else:
            mode = {"link": LINK_MODE, "folder": FOLDER_MODE}.get(kind, FILE_MODE)
            entries = [(name, value, mode)]
        for entry_name, content, mode in entries:
            encoded, data = entry_name.encode(), content.encode()
            offsets[entry_name] = (len(body), data, mode)
            centrals.append(central_record(encoded, data, mode, len(body)))
            body += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0, zlib.crc32(data),
                                len(data), len(data), len(encoded), 0) + encoded + data

    def end_record(count, size, offset):
        return struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count & 0xFFFF, count & 0xFFFF, size, offset, 0)

    everything = b"".join(centrals)
    if layout == "two-end-records":
        listed = b"".join(centrals[:split_at])
        everything_at = len(body)
        listed_at = everything_at + len(everything)
        zip64_at = listed_at + len(listed)
        body += everything + listed
        body += struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, split_at, split_at, len(listed), listed_at)
        body += struct.pack("<IIQI", 0x07064B50, 0, zip64_at, 1)
        body += end_record(len(centrals), len(everything), everything_at)
    else:
        directory_at = len(body)
        body += everything + end_record(len(centrals), len(everything), directory_at)
    open(out, "wb").write(bytes(body))


def write(out, words):
    zip64, layout = False, None
    while words and words[0].startswith("--"):
        if words[0] == "--zip64":
            zip64, words = True, words[1:]
        else:
            layout, words = words[1], words[2:]
    if layout:
        write_by_hand(out, words, layout)
    else:
        write_with_python(out, words, zip64)


# Duplicate names are among the hostile archives asked for.
warnings.simplefilter("ignore")
for line in open(sys.argv[1]):
    fields = [bytes.fromhex(field).decode("utf-8") for field in line.rstrip("\n").split(" ")]
    write(fields[0], fields[1:])

"""The application icon: an .icns file holding a PNG of every size macOS asks
for (16 to 512 points at 1x and 2x), each of the size its type says."""
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

EXPECTED = {"icp4": 16, "ic11": 32, "icp5": 32, "ic12": 64, "ic07": 128,
            "ic13": 256, "ic08": 256, "ic14": 512, "ic09": 512, "ic10": 1024}


def entries(data):
    magic, total = struct.unpack(">4sI", data[:8])
    assert magic == b"icns" and total == len(data), "not an icns file of its stated length"
    offset = 8
    while offset < len(data):
        kind, length = struct.unpack(">4sI", data[offset:offset + 8])
        yield kind.decode(), data[offset + 8:offset + length]
        offset += length


def png_size(png):
    assert png[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    return struct.unpack(">II", png[16:24])


def main(tool, drawing):
    with tempfile.TemporaryDirectory() as scratch:
        icns = Path(scratch) / "AppIcon.icns"
        subprocess.run([tool, drawing, str(icns)], check=True)
        found = {kind: png_size(png) for kind, png in entries(icns.read_bytes())}
    assert set(found) == set(EXPECTED), f"types {sorted(found)}, expected {sorted(EXPECTED)}"
    for kind, pixels in EXPECTED.items():
        assert found[kind] == (pixels, pixels), f"{kind} is {found[kind]}, expected {pixels} square"
    print("app icon: ok")


if __name__ == "__main__":
    main(*sys.argv[1:])

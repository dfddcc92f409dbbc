#!/usr/bin/env python3
"""Writes a sample simulator installation: the nine standard city and suburb
textures, 65,536 bytes each, in which every night-light value occurs.

    make_sample.py FOLDER    (creates FOLDER/Texture/*.R8)
"""
import os
import sys

NAMES = ["BURB.R8", "BURB2.R8", "BURB3.R8", "CITY.R8", "HIRISE.R8",
         "MEDCITY.R8", "MEDRISE.R8", "URBAN.R8", "URBBURB.R8"]
SIZE = 65536


def texture(seed):
    # A 256 x 256 image: rows of ground colours with lit windows in between.
    out = bytearray(SIZE)
    lights = [117, 120, 122, 123, 124, 125, 126, 127]
    for y in range(256):
        for x in range(256):
            v = (x * 7 + y * 3 + seed * 11) & 0xFF
            if (x // 4 + y // 4 + seed) % 5 == 0:
                v = lights[(x + y + seed) % len(lights)]
            out[y * 256 + x] = v
    return bytes(out)


USAGE = "usage: make_sample.py FOLDER   (writes FOLDER/Texture/*.R8)"


def main():
    if len(sys.argv) == 2 and sys.argv[1] in ("-h", "--help"):
        print(USAGE)
        return
    if len(sys.argv) != 2 or sys.argv[1].startswith("-"):
        print(USAGE, file=sys.stderr)
        sys.exit(2)
    folder = os.path.join(sys.argv[1], "Texture")
    os.makedirs(folder, exist_ok=True)
    for seed, name in enumerate(NAMES):
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            with open(path, "wb") as f:
                f.write(texture(seed))


if __name__ == "__main__":
    main()

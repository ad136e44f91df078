#!/usr/bin/env python3
"""Writes the container fuzz target's seeds into fuzz/corpus/container: a
Telegram sticker and dotLottie files (both layouts, with a picture) of the
movie loader's small seed document."""
import gzip
import os
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "container")
with open(os.path.join(here, "corpus", "movie_loader", "square.json"), "rb") as f:
    square = f.read()
os.makedirs(out, exist_ok=True)
with open(os.path.join(out, "square.tgs"), "wb") as f:
    f.write(gzip.compress(square, mtime=0))


def dot_lottie(name, entries):
    with zipfile.ZipFile(os.path.join(out, name), "w", zipfile.ZIP_DEFLATED) as z:
        for entry, data in entries:
            info = zipfile.ZipInfo(entry, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_STORED if entry.endswith(".png") else zipfile.ZIP_DEFLATED
            z.writestr(info, data)


png = bytes.fromhex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489"
                    "0000000d4944415478da63f8cfc0f01f0005000201a3f1d1e10000000049454e44ae426082")
dot_lottie("square.lottie", [
    ("manifest.json", b'{"version":"1","animations":[{"id":"square"}],"activeAnimationId":"square"}'),
    ("animations/square.json", square),
    ("images/img_0.png", png),
])
dot_lottie("square-v2.lottie", [
    ("manifest.json", b'{"version":"2","animations":[{"id":"s"}],"initial":{"animation":"s"}}'),
    ("a/s.json", square),
    ("i/img_0.png", png),
])

#!/usr/bin/env python3
"""Reads a Kavorex library file on its own and prints one line per value group.

A second reader of the format, written apart from the program's, so a test can check that
the program's writer and this reader agree. Output lines (fields separated by "|", texts
escaped as below, dates as the 16 hex digits of their IEEE-754 bits):

  header version|comments|volume nodes|collection nodes|category|category count
  folder name|date|category|comments|location|level|is subfolder|items|absolute index|serial|source
  entry name|date|size|category|comments|is folder|tags            (tags only in version 2.3)
  col caption|kind|level|memo|url|linked folder index|linked path|image index
  cat name
"""
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if n < 0 or self.pos + n > len(self.data):
            raise ValueError("file ends early at %d" % self.pos)
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def i64(self):
        return struct.unpack("<q", self.take(8))[0]

    def date(self):
        return "%016x" % struct.unpack("<Q", self.take(8))[0]

    def byte(self):
        return self.take(1)[0]

    def text(self):
        n = self.i32()
        if n < 0 or n > 65535:
            raise ValueError("bad text length %d" % n)
        raw = self.take(n).split(b"\0", 1)[0]
        try:
            return raw.decode("utf-8")
        except UnicodeDecodeError:
            return raw.decode("cp1252", errors="replace")


def esc(s):
    return s.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n").replace("|", "\\|")


def main(path):
    with open(path, "rb") as f:
        r = Reader(f.read())
    out = []
    version, comments = r.text(), r.text()
    volumes, collections = r.i32(), r.i32()
    category, categories = r.text(), r.i32()
    out.append("header %s|%s|%d|%d|%s|%d" % (esc(version), esc(comments), volumes, collections, esc(category), categories))
    with_tags = version != "Kavorex 2.2"
    for _ in range(volumes):
        name, date, cat, com, loc = r.text(), r.date(), r.text(), r.text(), r.text()
        level, sub, items, absolute = r.i32(), r.i32(), r.i32(), r.i32()
        serial, source = r.text(), r.text()
        out.append("folder %s|%s|%s|%s|%s|%d|%d|%d|%d|%s|%s" % (
            esc(name), date, esc(cat), esc(com), esc(loc), level, sub, items, absolute, esc(serial), esc(source)))
        for _ in range(items):
            name, date, size, cat, com, is_folder = r.text(), r.date(), r.i64(), r.text(), r.text(), r.byte()
            tags = r.text() if with_tags else ""
            out.append("entry %s|%s|%d|%s|%s|%d|%s" % (esc(name), date, size, esc(cat), esc(com), is_folder, esc(tags)))
    for _ in range(collections):
        caption, kind, level, memo, url = r.text(), r.i32(), r.i32(), r.text(), r.text()
        linked, path, image = r.i32(), r.text(), r.i32()
        out.append("col %s|%d|%d|%s|%s|%d|%s|%d" % (esc(caption), kind, level, esc(memo), esc(url), linked, esc(path), image))
    for _ in range(categories):
        out.append("cat %s" % esc(r.text()))
    records = r.pos
    if r.pos != len(r.data):
        # Only the checksum record may follow: magic, records length, block size and count,
        # the blocks' XXH3-64 values, its own, then the records length and magic again.
        if r.take(8) != b"KXCHECK1" or r.i64() != records:
            raise ValueError("%d bytes after the last record" % (len(r.data) - records))
        block, count = r.i32(), r.i32()
        if block <= 0 or count != (records + block - 1) // block:
            raise ValueError("checksum record of %d blocks for %d bytes" % (count, records))
        r.take(8 * count + 8)
        if r.i64() != records or r.take(8) != b"KXCHECK1" or r.pos != len(r.data):
            raise ValueError("checksum record does not end the file")
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv[1])

#!/usr/bin/env python3
"""Files of the formats no Linux encoder writes, for the lossless and DSD
fixtures: Monkey's Audio, TAK, Musepack SV7, DSF and DSDIFF. Headers, seek
tables and tags follow the formats' public descriptions; the audio frames are
filler that need not decode (the figures live in the headers).

  python3 lossless_shapes.py KIND [key=value ...] OUT

Kinds and their keys (defaults in brackets):
  ape     version [3990] level [2000] rate [44100] channels [2] bits [16]
          frames [2] final [4410] (blocks in the last frame) data [0] (bytes of
          frame data; 0: a few hundred bytes a frame)
  tak     rate [44100] channels [2] bits [16] samples [88200] framesize [3]
          (the frame-duration code) lastframe [0] (1: write LAST_FRAME)
          data [0] (bytes of frames after the first few)
  sv7     rate [44100] frames [40] profile [10] gapless [1] last [500]
          data [0] (bytes of frames; 0: 20 a frame)
  dsf     rate [2822400] channels [2] samples [262144]
  dsdiff  rate [2822400] channels [2] samples [262144] dst [0] (DST frames
          instead of DSD data) comment [] (a COMT general comment) diin [0]
          (1: title and artist in DIIN)
Runs of filler beyond a megabyte are left as sparse holes.
Tags, for every kind: title, artist, album; where they go with tags=
  apev2 (at the end), id3v2 (at the start; DSF: where its metadata pointer
  says; DSDIFF: an "ID3 " chunk), id3v2+id3v1, none [none].
"""
import struct
import sys


def apev2(tags):
    items = b""
    for key, value in tags:
        v = value.encode()
        items += struct.pack("<II", len(v), 0) + key.encode() + b"\0" + v
    size = len(items) + 32

    def frame(flags):
        return b"APETAGEX" + struct.pack("<IIII", 2000, size, len(tags), flags) + bytes(8)

    return frame(0xA0000000) + items + frame(0x80000000)


def id3v2(tags):
    frames = b""
    ids = {"title": b"TIT2", "artist": b"TPE1", "album": b"TALB"}
    for key, value in tags:
        body = b"\x01" + "\ufeff".encode("utf-16-le") + value.encode("utf-16-le")
        frames += ids[key.lower()] + struct.pack(">IH", len(body), 0) + body
    frames += bytes(16)  # padding
    n = len(frames)
    syncsafe = bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])
    return b"ID3\x03\x00\x00" + syncsafe + frames


def id3v1(tags):
    t = dict((k.lower(), v) for k, v in tags)
    field = lambda k: t.get(k, "").encode("latin-1")[:30].ljust(30, b"\0")
    return b"TAG" + field("title") + field("artist") + field("album") + b"2026" + bytes(30) + b"\xff"


class Hole:
    """n bytes of one value; left as a sparse hole when large."""

    def __init__(self, n, fill=0):
        self.n, self.fill = n, fill


SPARSE = 1 << 20


def size_of(parts):
    return sum(p.n if isinstance(p, Hole) else len(p) for p in parts)


def write(out, parts):
    with open(out, "wb") as f:
        for p in parts:
            if isinstance(p, Hole) and p.n > SPARSE:
                f.seek(p.n, 1)
            elif isinstance(p, Hole):
                f.write(bytes([p.fill]) * p.n)
            else:
                f.write(p)
        f.truncate()


def filler(n, seed):
    out = bytearray()
    x = seed or 1
    while len(out) < n:
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(x >> 16 & 0xFF)
    return bytes(out)


def wav_header(rate, channels, bits, data_bytes):
    align = channels * bits // 8
    return (b"RIFF" + struct.pack("<I", 36 + data_bytes) + b"WAVE" + b"fmt " +
            struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * align, align, bits) +
            b"data" + struct.pack("<I", data_bytes))


def ape_blocks_per_frame(version, level):
    if version >= 3950:
        return 73728 * 4
    if version >= 3900 or (version >= 3800 and level == 4000):
        return 73728
    return 9216


def ape(a):
    version, level = a["version"], a["level"]
    rate, channels, bits = a["rate"], a["channels"], a["bits"]
    frames, final = a["frames"], a["final"]
    bpf = ape_blocks_per_frame(version, level)
    total = (frames - 1) * bpf + final
    wav = wav_header(rate, channels, bits, min(total * channels * bits // 8, 0xFFFFFFFF - 36))
    if a["data"]:
        frame_bytes = [Hole(a["data"] // frames)] * frames
    else:
        frame_bytes = [filler(400 + 8 * i, i + 7) for i in range(frames)]
    data = size_of(frame_bytes)
    if version >= 3980:
        head = 52 + 24
        seek_bytes = 4 * frames
        first = head + seek_bytes + len(wav)
        seek, pos = [], first
        for f in frame_bytes:
            seek.append(pos)
            pos += size_of([f])
        descriptor = b"MAC " + struct.pack("<HHIIIIIII", version, 0, 52, 24, seek_bytes, len(wav),
                                           data & 0xFFFFFFFF, data >> 32, 0)
        descriptor += filler(16, 3)  # MD5
        header = struct.pack("<HHIIIHHI", level, 0, bpf, final, frames, bits, channels, rate)
        return [descriptor + header + struct.pack("<%dI" % frames, *seek) + wav] + frame_bytes
    else:
        flags = 2 | 4 | 16  # CRC, a peak level, the seek element count
        flags |= {8: 1, 24: 8}.get(bits, 0)
        head = 32 + 4 + 4
        seek_bits = frames if version <= 3800 else 0
        first = head + len(wav) + 4 * frames + seek_bits
        seek, pos = [], first
        for f in frame_bytes:
            seek.append(pos)
            pos += size_of([f])
        header = b"MAC " + struct.pack("<HHHHIIIII", version, level, flags, channels, rate, len(wav), 0, frames, final)
        header += struct.pack("<II", 32767, frames)
        return [header + wav + struct.pack("<%dI" % frames, *seek) + bytes(seek_bits)] + frame_bytes


def crc24(data):
    crc = 0xB704CE
    for b in data:
        crc ^= b << 16
        for _ in range(8):
            crc <<= 1
            if crc & 0x1000000:
                crc ^= 0x1864CFB
    return crc & 0xFFFFFF


def lsb_bits(fields):
    """Packs (value, width) pairs least significant bit first."""
    acc, n = 0, 0
    for value, width in fields:
        acc |= (value & ((1 << width) - 1)) << n
        n += width
    return acc.to_bytes((n + 7) // 8, "little")


def tak(a):
    def meta(kind, payload):
        return struct.pack("<I", kind | (len(payload) + 3) << 8) + payload + crc24(payload).to_bytes(3, "little")

    info = lsb_bits([(2, 6), (0, 4), (a["framesize"], 4), (a["samples"], 35), (0, 3),
                     (a["rate"] - 6000, 18), (a["bits"] - 8, 5), (a["channels"] - 1, 4), (0, 1)])
    frames = b"\xff\xa0" + filler(900, 11)
    hole = [Hole(a["data"])] if a["data"] else []
    tail = meta(4, bytes([0x00, 0x03, 0x02, 0x00]))  # encoder 2.3.0
    tail += meta(6, filler(16, 5))  # MD5
    tail += struct.pack("<I", 0)  # END
    out = b"tBaK" + meta(1, info)
    if a["lastframe"]:
        # The last frame: its position from the first frame and its size, 40
        # and 24 bits.
        out += meta(7, (len(frames) - 300 | 300 << 40).to_bytes(8, "little"))
    return [out + tail + frames] + hole


def sv7(a):
    rate_index = {44100: 0, 48000: 1, 37800: 2, 32000: 3}[a["rate"]]
    words = [
        a["frames"],
        1 << 30 | 27 << 24 | a["profile"] << 20 | rate_index << 16 | 0x7FFF,  # MS, max band, profile, rate, peak
        0, 0,  # no ReplayGain
        a["gapless"] << 31 | a["last"] << 20,
        0x71 << 24,  # encoder 1.13
    ]
    frames = Hole(a["data"]) if a["data"] else filler(200 * a["frames"] // 10, 13)
    return [b"MP+\x17" + struct.pack("<6I", *words), frames]


def dsf(a, meta):
    rate, channels, samples = a["rate"], a["channels"], a["samples"]
    block = 4096
    per_channel = -(-samples // 8 // block) * block
    data = Hole(per_channel * channels, 0x69)
    fmt = b"fmt " + struct.pack("<QIIIIIIQII", 52, 1, 0, {1: 1, 2: 2, 6: 6}[channels], channels, rate, 1,
                                samples, block, 0)
    size = 28 + len(fmt) + 12 + data.n
    pointer = size if meta else 0
    return [b"DSD " + struct.pack("<QQQ", 28, size + len(meta), pointer) + fmt + b"data" +
            struct.pack("<Q", 12 + data.n), data, meta]


def chunk(cid, body):
    return cid + struct.pack(">Q", len(body)) + body + (b"\0" if len(body) & 1 else b"")


def dsdiff(a, id3, tags):
    rate, channels, samples = a["rate"], a["channels"], a["samples"]
    ids = [b"SLFT", b"SRGT", b"C   ", b"LFE ", b"MLFT", b"MRGT"][:channels] if channels > 1 else [b"C   "]
    kind = b"DST " if a["dst"] else b"DSD "
    name = b"DST Encoded" if a["dst"] else b"not compressed"
    prop = b"SND " + chunk(b"FS  ", struct.pack(">I", rate))
    prop += chunk(b"CHNL", struct.pack(">H", channels) + b"".join(ids))
    prop += chunk(b"CMPR", kind + bytes([len(name)]) + name + (b"" if len(name) & 1 else b"\0"))
    prop += chunk(b"ABSS", struct.pack(">HBBI", 0, 0, 0, 0))
    body = b"DSD " + chunk(b"FVER", struct.pack(">I", 0x01050000)) + chunk(b"PROP", prop)
    if a["dst"]:
        frames = samples * 75 // rate
        dst = chunk(b"FRTE", struct.pack(">IH", frames, 75))
        for i in range(frames):
            dst += chunk(b"DSTF", filler(100 + i % 7, i + 1))
        body += chunk(b"DST ", dst)
    parts = [body]
    if not a["dst"]:
        n = samples // 8 * channels
        parts += [b"DSD " + struct.pack(">Q", n), Hole(n, 0x69), bytes(n & 1)]
    body = b""
    if a["comment"]:
        text = a["comment"].encode()
        body += chunk(b"COMT", struct.pack(">HHBBBBHHI", 1, 2026, 1, 2, 3, 4, 0, 0, len(text)) + text +
                      (b"\0" if len(text) & 1 else b""))
    if a["diin"]:
        t = dict((k.lower(), v.encode()) for k, v in tags)
        counted = lambda s: struct.pack(">I", len(s)) + s
        body += chunk(b"DIIN", chunk(b"DIAR", counted(t["artist"])) + chunk(b"DITI", counted(t["title"])))
    if id3:
        body += chunk(b"ID3 ", id3)
    parts.append(body)
    return [b"FRM8" + struct.pack(">Q", size_of(parts))] + parts


DEFAULTS = {
    "ape": dict(version=3990, level=2000, rate=44100, channels=2, bits=16, frames=2, final=4410, data=0),
    "tak": dict(rate=44100, channels=2, bits=16, samples=88200, framesize=3, lastframe=0, data=0),
    "sv7": dict(rate=44100, frames=40, profile=10, gapless=1, last=500, data=0),
    "dsf": dict(rate=2822400, channels=2, samples=262144),
    "dsdiff": dict(rate=2822400, channels=2, samples=262144, dst=0, comment="", diin=0),
}


def main(argv):
    kind, out = argv[1], argv[-1]
    a = dict(DEFAULTS[kind])
    a.update(title="Sine", artist="Tone Maker", album="Fixtures", tags="none")
    for arg in argv[2:-1]:
        key, value = arg.split("=", 1)
        a[key] = int(value) if isinstance(a.get(key), int) else value
    tags = [("Title", a["title"]), ("Artist", a["artist"]), ("Album", a["album"])]
    where = a["tags"]
    lead = id3v2(tags) if where.startswith("id3v2") else b""
    trail = apev2(tags) if where == "apev2" else b""
    trail += id3v1(tags) if where.endswith("id3v1") else b""
    if kind == "dsf":
        parts = dsf(a, lead + trail)
    elif kind == "dsdiff":
        parts = dsdiff(a, lead, tags)
    else:
        parts = [lead] + {"ape": ape, "tak": tak, "sv7": sv7}[kind](a) + [trail]
    write(out, parts)


if __name__ == "__main__":
    main(sys.argv)

#!/usr/bin/env python3
"""Shapes ffmpeg will not write, for the MPEG stream fixtures.

  pgs OUT.sup                    a two-event PGS bitmap subtitle stream
  psmap VIDEO.h264 AUDIO.aac OUT a program stream with a program stream map
                                 (H.264 in stream 0xE0, ADTS AAC in 0xC0)

The H.264 input has no B-frames and one access unit per 25 fps frame; the
AAC input is 44.1 kHz ADTS.
"""
import struct
import sys


def crc32_mpeg(data):
    crc = 0xFFFFFFFF
    for b in data:
        crc ^= b << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else crc << 1
            crc &= 0xFFFFFFFF
    return crc


def pgs(out):
    def seg(pts, kind, body):
        return b"PG" + struct.pack(">IIBH", pts, 0, kind, len(body)) + body

    w, h = 16, 4
    line = bytes([0x00, 0x80 | w, 0x01, 0x00, 0x00])  # w pixels of colour 1, end of line
    rle = line * h
    show = 45000
    data = b""
    data += seg(show, 0x16, struct.pack(">HHBHBBBB", 160, 120, 0x10, 0, 0x80, 0, 0, 1) + struct.pack(">HBBHH", 0, 0, 0, 8, 100))
    data += seg(show, 0x17, struct.pack(">BBHHHH", 1, 0, 8, 100, w, h))
    data += seg(show, 0x14, bytes([0, 0]) + bytes([1, 235, 128, 128, 255]))
    data += seg(show, 0x15, struct.pack(">HBB", 0, 0, 0xC0) + (len(rle) + 4).to_bytes(3, "big") + struct.pack(">HH", w, h) + rle)
    data += seg(show, 0x80, b"")
    hide = 72000
    data += seg(hide, 0x16, struct.pack(">HHBHBBBB", 160, 120, 0x10, 1, 0x00, 0, 0, 0))
    data += seg(hide, 0x17, struct.pack(">BBHHHH", 1, 0, 8, 100, w, h))
    data += seg(hide, 0x80, b"")
    open(out, "wb").write(data)


def ts_bytes(prefix, t):
    return bytes([prefix << 4 | (t >> 29 & 0x0E) | 1, t >> 22 & 0xFF, (t >> 14 & 0xFE) | 1, t >> 7 & 0xFF, (t << 1 & 0xFE) | 1])


def pack_header(scr):
    return bytes([0, 0, 1, 0xBA,
                  0x44 | (scr >> 27 & 0x38) | (scr >> 28 & 3), scr >> 20 & 0xFF,
                  (scr >> 12 & 0xF8) | 4 | (scr >> 13 & 3), scr >> 5 & 0xFF,
                  (scr << 3 & 0xF8) | 4, 0x01, 0x01, 0x89, 0xC3, 0xF8])


def pes(stream_id, pts, payload):
    header = bytes([0x81, 0x80, 5]) + ts_bytes(2, pts) if pts is not None else bytes([0x81, 0x00, 0])
    body = header + payload
    return bytes([0, 0, 1, stream_id]) + struct.pack(">H", len(body)) + body


def stream_map():
    entries = bytes([0x1B, 0xE0, 0, 0]) + bytes([0x0F, 0xC0, 0, 6, 0x0A, 4]) + b"eng" + bytes([0])
    body = bytes([0x80, 0x01]) + struct.pack(">H", 0) + struct.pack(">H", len(entries)) + entries
    length = len(body) + 4
    packet = bytes([0, 0, 1, 0xBC]) + struct.pack(">H", length) + body
    return packet + struct.pack(">I", crc32_mpeg(packet))


def split_annexb_frames(data):
    """Access units, split at each access unit delimiter (NAL type 9)."""
    starts = []
    i = 0
    while True:
        i = data.find(b"\x00\x00\x01", i)
        if i < 0:
            break
        if data[i + 3] & 0x1F == 9:
            starts.append(i - 1 if i > 0 and data[i - 1] == 0 else i)
        i += 3
    starts.append(len(data))
    return [data[starts[k]:starts[k + 1]] for k in range(len(starts) - 1)]


def split_adts(data):
    frames, i = [], 0
    while i + 7 <= len(data) and data[i] == 0xFF:
        n = (data[i + 3] & 3) << 11 | data[i + 4] << 3 | data[i + 5] >> 5
        frames.append(data[i:i + n])
        i += n
    return frames


def psmap(video_path, audio_path, out):
    video = split_annexb_frames(open(video_path, "rb").read())
    audio = split_adts(open(audio_path, "rb").read())
    start = 90000 // 2
    units = [(start + k * 3600, 0xE0, f) for k, f in enumerate(video)]
    units += [(start + k * 1024 * 90000 // 44100, 0xC0, f) for k, f in enumerate(audio)]
    units.sort(key=lambda u: (u[0], u[1]))
    outb = bytearray(pack_header(0) + stream_map())
    for pts, sid, frame in units:
        scr = max(0, pts - 9000)
        first = True
        while frame:
            chunk, frame = frame[:2000], frame[2000:]
            outb += pack_header(scr) + pes(sid, pts if first else None, chunk)
            first = False
    outb += bytes([0, 0, 1, 0xB9])
    open(out, "wb").write(outb)


if __name__ == "__main__":
    if sys.argv[1] == "pgs":
        pgs(sys.argv[2])
    elif sys.argv[1] == "psmap":
        psmap(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        sys.exit(__doc__)

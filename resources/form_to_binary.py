#!/usr/bin/env python3
"""Converts a text form file into the binary form stream that the program
reads from its TFORM1 resource: "TPF0", then each object as class name,
object name, typed property values and end markers.

Usage: form_to_binary.py INPUT.dfm OUTPUT.bin"""
import re
import struct
import sys

VA_LIST, VA_INT8, VA_INT16, VA_INT32 = 1, 2, 3, 4
VA_STRING, VA_IDENT, VA_FALSE, VA_TRUE, VA_BINARY, VA_SET = 6, 7, 8, 9, 10, 11
VA_LSTRING, VA_NIL, VA_WSTRING = 12, 13, 18

class FormError(Exception):
    pass


def short_string(text):
    raw = text.encode("ascii")
    if len(raw) > 255:
        raise FormError("name too long: " + text)
    return bytes([len(raw)]) + raw


def decode_string(token):
    """'abc'#13'def' -> the characters, '' inside quotes is one quote."""
    out = []
    for part in re.finditer(r"'((?:[^']|'')*)'|#(\d+)", token):
        if part.group(2) is not None:
            out.append(chr(int(part.group(2))))
        else:
            out.append(part.group(1).replace("''", "'"))
    return "".join(out)


def encode_integer(value):
    if -128 <= value <= 127:
        return bytes([VA_INT8]) + struct.pack("<b", value)
    if -32768 <= value <= 32767:
        return bytes([VA_INT16]) + struct.pack("<h", value)
    return bytes([VA_INT32]) + struct.pack("<i", value)


def encode_string(text):
    if all(ord(c) < 128 for c in text):
        raw = text.encode("ascii")
        if len(raw) <= 255:
            return bytes([VA_STRING, len(raw)]) + raw
        return bytes([VA_LSTRING]) + struct.pack("<I", len(raw)) + raw
    units = text.encode("utf-16-le")
    return bytes([VA_WSTRING]) + struct.pack("<I", len(units) // 2) + units


def parse_value(text):
    text = text.strip()
    if text.startswith("{"):
        hexdigits = re.sub(r"\s+", "", text[1:text.rindex("}")])
        data = bytes.fromhex(hexdigits)
        return bytes([VA_BINARY]) + struct.pack("<I", len(data)) + data
    if text.startswith("["):
        members = [m.strip() for m in text[1:text.rindex("]")].split(",") if m.strip()]
        return bytes([VA_SET]) + b"".join(short_string(m) for m in members) + b"\x00"
    if text.startswith("(") and text.endswith(")"):
        items = [parse_value(item) for item in text[1:-1].split()]
        return bytes([VA_LIST]) + b"".join(items) + b"\x00"
    if re.fullmatch(r"-?\d+", text):
        return encode_integer(int(text))
    if text.startswith("'") or text.startswith("#"):
        pieces = [p.strip() for p in re.split(r"\+(?=(?:[^']*'[^']*')*[^']*$)", text)]
        return encode_string("".join(decode_string(p) for p in pieces))
    if text == "True":
        return bytes([VA_TRUE])
    if text == "False":
        return bytes([VA_FALSE])
    if text == "nil":
        return bytes([VA_NIL])
    if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", text):
        return bytes([VA_IDENT]) + short_string(text)
    raise FormError("cannot read value: " + text)


def convert(lines):
    out = bytearray(b"TPF0")
    depth = 0
    i = 0
    pending_end = []
    while i < len(lines):
        line = lines[i].strip()
        i += 1
        if not line:
            continue
        m = re.fullmatch(r"(object|inherited|inline)\s+(\w+)\s*:\s*(\w+)", line)
        if m:
            if depth > 0 and not pending_end[-1]:
                out += b"\x00"  # end of the parent's properties
                pending_end[-1] = True
            out += short_string(m.group(3)) + short_string(m.group(2))
            pending_end.append(False)
            depth += 1
            continue
        if line == "end":
            if depth == 0:
                raise FormError("unbalanced end")
            if not pending_end[-1]:
                out += b"\x00"  # end of properties
            out += b"\x00"  # end of children
            pending_end.pop()
            depth -= 1
            continue
        m = re.fullmatch(r"([A-Za-z_][A-Za-z0-9_.]*)\s*=\s*(.*)", line)
        if not m:
            raise FormError("cannot read line: " + line)
        name, value = m.group(1), m.group(2)
        # Binary values and sets may run over several lines.
        while (value.startswith("{") and "}" not in value) or (value.startswith("[") and "]" not in value):
            value += " " + lines[i].strip()
            i += 1
        out += short_string(name) + parse_value(value)
    if depth != 0:
        raise FormError("missing end")
    return bytes(out)


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    with open(argv[1], encoding="utf-8") as f:
        lines = f.read().splitlines()
    with open(argv[2], "wb") as f:
        f.write(convert(lines))


if __name__ == "__main__":
    main(sys.argv)

#!/usr/bin/env python3
"""pe_imports.py against images it must pass and images it must refuse.

usage: test_pe_imports.py --exe quorrinbat.exe --dll qrn.dll --dynamic dynprobe.exe
"""
import argparse
import struct
import sys
import unittest

import pe_imports

paths = {}


def readBytes(path):
    with open(path, "rb") as file:
        return file.read()


def withMachine(data, machine):
    """A copy of data whose COFF header names another machine."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    return data[:pe + 4] + struct.pack("<H", machine) + data[pe + 6:]


def withDllCharacteristics(data, flags):
    """A copy of data whose optional header has flags added to DllCharacteristics."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    at = pe + 4 + 20 + 70
    value = struct.unpack_from("<H", data, at)[0] | flags
    return data[:at] + struct.pack("<H", value) + data[at + 2:]


class CheckerTest(unittest.TestCase):
    def testImages(self):
        exe = readBytes(paths["exe"])
        dll = readBytes(paths["dll"])
        dynamic = readBytes(paths["dynamic"])
        # (what, bytes, kind, fragments every one of which some problem must hold; empty: no problem)
        cases = [
            ("quorrinbat.exe", exe, "gui-exe", []),
            ("qrn.dll", dll, "dll", []),
            ("runtime DLLs", dynamic, "gui-exe", ["libstdc++", "libgcc", "not GUI"]),
            ("a DLL as the program", dll, "gui-exe", ["a DLL, not a program"]),
            ("the program as a DLL", exe, "dll", ["not a DLL"]),
            ("x64 machine", withMachine(exe, 0x8664), "gui-exe", ["not i386"]),
            ("the program marked NO_SEH", withDllCharacteristics(exe, 0x0400), "gui-exe", ["NO_SEH"]),
            ("cut in the DOS header", exe[:0x30], "gui-exe", ["damaged"]),
            ("cut in the headers", exe[:0x100], "gui-exe", ["damaged"]),
            ("cut before the import table", exe[:0x800], "gui-exe", ["damaged"]),
            ("not a PE file", b"MZ" + b"\xff" * 0x3E, "dll", ["damaged"]),
        ]
        for what, data, kind, fragments in cases:
            with self.subTest(what):
                found = pe_imports.problems(data, kind)
                if not fragments:
                    self.assertEqual(found, [])
                for fragment in fragments:
                    self.assertTrue(any(fragment in problem for problem in found),
                                    f"{fragment!r} not in {found}")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for name in ("exe", "dll", "dynamic"):
        parser.add_argument("--" + name, required=True)
    args, rest = parser.parse_known_args()
    paths.update(vars(args))
    unittest.main(argv=[sys.argv[0]] + rest)

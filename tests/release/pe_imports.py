#!/usr/bin/env python3
"""Checks that a 32-bit Windows program or DLL needs nothing installed.

Reads the PE headers and the import and delay-import tables and fails when
the file is not a PE32 i386 image of the expected kind or imports a DLL that
is not part of Windows (the MinGW runtime DLLs above all). The program must
also keep structured exception handlers of its own: the engine guard and the
load watch register them, and Windows refuses every handler of an image
marked NO_SEH (Wine ignores the mark, so only this check catches it).

usage: pe_imports.py --kind gui-exe|dll FILE...
"""
import argparse
import struct
import sys

# DLLs every Windows has. Anything else, libstdc++-6.dll, libgcc_s_*.dll and
# libwinpthread-1.dll included, would have to be shipped or installed.
kWindowsDlls = frozenset(name + ".dll" for name in (
    "kernel32", "user32", "gdi32", "comctl32", "msvcrt", "advapi32",
    "shell32", "ole32", "oleaut32", "ntdll", "comdlg32", "version",
    "shlwapi", "uxtheme", "winmm", "imm32", "ws2_32"))

kMachineI386 = 0x14C
kMagicPe32 = 0x10B
kSubsystemGui = 2
kFileDll = 0x2000
kDllCharacteristicsNoSeh = 0x0400
kImportDirectory = 1
kDelayImportDirectory = 13
kImportDescriptorSize = 20
kDelayDescriptorSize = 32
kSectionHeaderSize = 40
# Longer DLL names than this are a damaged table, not a real import.
kMaxNameLength = 260


class PeError(Exception):
    """The file is not a well-formed PE image."""


class Reader:
    """Bounded little-endian reads over the whole file."""

    def __init__(self, data):
        self.data = data

    def take(self, offset, size):
        if offset < 0 or size > len(self.data) or offset > len(self.data) - size:
            raise PeError(f"{size} bytes at offset {offset:#x} lie beyond the file's end")
        return self.data[offset:offset + size]

    def u16(self, offset):
        return struct.unpack("<H", self.take(offset, 2))[0]

    def u32(self, offset):
        return struct.unpack("<I", self.take(offset, 4))[0]

    def cString(self, offset):
        end = self.data.find(b"\0", offset, offset + kMaxNameLength + 1)
        if offset >= len(self.data) or end < 0:
            raise PeError(f"no terminated name at offset {offset:#x}")
        return self.data[offset:end].decode("ascii", "replace")


class PeImage:
    """What the checks need of a PE image: machine, kind and imported DLLs."""

    def __init__(self, data):
        self.reader = Reader(data)
        r = self.reader
        if r.take(0, 2) != b"MZ":
            raise PeError("no MZ header")
        pe = r.u32(0x3C)
        if r.take(pe, 4) != b"PE\0\0":
            raise PeError("no PE signature")
        coff = pe + 4
        self.machine = r.u16(coff)
        sectionCount = r.u16(coff + 2)
        optionalSize = r.u16(coff + 16)
        self.characteristics = r.u16(coff + 18)
        optional = coff + 20
        self.magic = r.u16(optional)
        if self.magic != kMagicPe32:
            raise PeError(f"optional header magic {self.magic:#x}, not PE32")
        self.subsystem = r.u16(optional + 68)
        self.dllCharacteristics = r.u16(optional + 70)
        directoryCount = r.u32(optional + 92)
        self.directories = []
        for index in range(min(directoryCount, 16)):
            entry = optional + 96 + 8 * index
            self.directories.append((r.u32(entry), r.u32(entry + 4)))
        sectionTable = optional + optionalSize
        self.sections = []
        for index in range(sectionCount):
            header = sectionTable + kSectionHeaderSize * index
            self.sections.append((r.u32(header + 12), r.u32(header + 8),
                                  r.u32(header + 20), r.u32(header + 16)))

    def offsetOf(self, rva):
        for address, virtualSize, rawOffset, rawSize in self.sections:
            span = max(virtualSize, rawSize)
            if address <= rva and rva - address < span:
                if rva - address >= rawSize:
                    raise PeError(f"RVA {rva:#x} has no bytes in the file")
                return rawOffset + (rva - address)
        raise PeError(f"RVA {rva:#x} lies in no section")

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def namesFrom(self, index, descriptorSize, nameField):
        rva, size = self.directory(index)
        if rva == 0:
            return []
        r = self.reader
        start = self.offsetOf(rva)
        names = []
        # The table ends at an all-zero descriptor; its size field is not
        # reliable across linkers, so the file's end is the hard limit.
        for offset in range(start, len(r.data), descriptorSize):
            descriptor = r.take(offset, descriptorSize)
            if not any(descriptor):
                return names
            nameRva = struct.unpack_from("<I", descriptor, nameField)[0]
            names.append(r.cString(self.offsetOf(nameRva)).lower())
        raise PeError("import table runs to the end of the file")

    def importedDlls(self):
        """Every DLL named by the import and delay-import tables, lower case."""
        return sorted(set(self.namesFrom(kImportDirectory, kImportDescriptorSize, 12)
                          + self.namesFrom(kDelayImportDirectory, kDelayDescriptorSize, 4)))


def problems(data, kind):
    """Why the image would not run on a bare Windows as kind; empty when fine."""
    try:
        image = PeImage(data)
        found = []
        if image.machine != kMachineI386:
            found.append(f"machine {image.machine:#x}, not i386")
        isDll = bool(image.characteristics & kFileDll)
        if kind == "dll" and not isDll:
            found.append("not a DLL")
        if kind == "gui-exe":
            if isDll:
                found.append("a DLL, not a program")
            if image.subsystem != kSubsystemGui:
                found.append(f"subsystem {image.subsystem}, not GUI")
            if image.dllCharacteristics & kDllCharacteristicsNoSeh:
                found.append("marked NO_SEH: Windows would refuse the engine guard's exception handlers")
        found += [f"imports {name}, which is not part of Windows"
                  for name in image.importedDlls() if name not in kWindowsDlls]
        return found
    except PeError as error:
        return [f"damaged PE image: {error}"]


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kind", choices=("gui-exe", "dll"), required=True)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args(argv)
    failed = False
    for path in args.files:
        with open(path, "rb") as file:
            data = file.read()
        found = problems(data, args.kind)
        if not found:
            print(f"{path}: imports {', '.join(PeImage(data).importedDlls())}")
        for problem in found:
            print(f"{path}: {problem}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

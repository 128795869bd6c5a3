#!/usr/bin/env python3
"""The release zip as a user meets it: unpacked into a fresh folder on the
Wine C: drive, its analyze-folder.bat run with `wine cmd /c` over a folder of
media files. Needs the rig (scripts/rig.sh): WINEPREFIX and DISPLAY.

usage: test_release_zip.py --zip quorrinbat-1.0.0-win32.zip --media tests/media
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import unittest
import zipfile

settings = {}

kPackageFiles = {"quorrinbat.exe", "qrn.dll", "README.txt", "analyze-folder.bat"}
kOptions = ["-i", "-ofilenamefix", "-ofilename", "-ofoldermedia", "-ofolder",
            "-mpwg2delaymsec", "-mpeg2delaypts", "-mpeg2delaysample", "-wavpackmetaseek"]
# Three kinds of media, named as a user's files might be: blanks included.
# The batch file takes *.mpg before *.wav before *.flac.
kMedia = [("ps2-mp2-audio-500ms-late-bf2.mpg", "late audio.mpg"),
          ("wav-pcm16-mono.wav", "mono.wav"),
          ("flac-16bit-tags.flac", "tagged clip.flac")]
# A run that shows a box nobody presses would wait for ever; this ends it.
kBatchTimeoutSeconds = 120
# cmd and the program write their console text in the rig's code page.
kConsoleCodePage = "cp932"


def windowsPath(unixPath):
    """The C: drive path of a folder under the prefix's drive_c."""
    driveC = os.path.join(os.environ["WINEPREFIX"], "drive_c")
    relative = os.path.relpath(unixPath, driveC)
    return "C:\\" + relative.replace("/", "\\")


def stem(name):
    return os.path.splitext(name)[0]


def setUpModule():
    if not os.environ.get("WINEPREFIX") or not os.environ.get("DISPLAY") or not shutil.which("wine"):
        raise RuntimeError("run under the Wine rig: . scripts/rig.sh BUILD_DIR")
    # The first Wine process of a fresh wineserver starts the desktop process,
    # which inherits that process's standard handles and lives on: were they
    # the pipes of a captured run, that run would never see their end. So it
    # is started here, with the display and no pipes.
    subprocess.run(["wine", "cmd", "/c", "exit", "0"], stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=kBatchTimeoutSeconds, check=True)


class ReleaseZipTest(unittest.TestCase):
    def setUp(self):
        self.root = os.path.join(os.environ["WINEPREFIX"], "drive_c", "qbrelease",
                                 f"{self.id().split('.')[-1]}-{os.getpid()}")
        shutil.rmtree(self.root, ignore_errors=True)
        os.makedirs(self.root)

    def tearDown(self):
        if not os.environ.get("QB_KEEP"):
            shutil.rmtree(self.root, ignore_errors=True)

    def unpack(self, leaveOut=()):
        """The zip unpacked into a folder of its own, without leaveOut."""
        folder = os.path.join(self.root, "quorrin bat")
        with zipfile.ZipFile(settings["zip"]) as archive:
            archive.extractall(folder, [n for n in archive.namelist() if n not in leaveOut])
        return folder

    def mediaFolder(self):
        folder = os.path.join(self.root, "my clips")
        os.makedirs(folder)
        for fixture, name in kMedia:
            shutil.copyfile(os.path.join(settings["media"], fixture), os.path.join(folder, name))
        return folder

    def runBatch(self, package, media, display):
        """Runs the batch file; its exit code and console text."""
        environment = dict(os.environ)
        if not display:
            # Without a display every box fails at once, as if OK were pressed.
            environment.pop("DISPLAY", None)
        # Started from the package folder by its bare name: cmd /c drops the
        # outer quotes of a line with more than two, so only the media folder
        # is quoted; %~dp0 still holds the blank of the package's folder.
        command = ["wine", "cmd", "/c", "analyze-folder.bat", windowsPath(media)]
        try:
            done = subprocess.run(command, env=environment, cwd=package, capture_output=True,
                                  stdin=subprocess.DEVNULL,
                                  timeout=kBatchTimeoutSeconds)
        except subprocess.TimeoutExpired:
            subprocess.run(["wine", "taskkill", "/f", "/im", "quorrinbat.exe"],
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=kBatchTimeoutSeconds)
            self.fail("the batch file did not end: a box is probably waiting for OK")
        return done.returncode, done.stdout.decode(kConsoleCodePage, "replace")

    def reports(self, media):
        return sorted(n for n in os.listdir(media) if n.endswith(".txt"))

    def testZipHoldsTheToolItsEngineAndWindowsText(self):
        with zipfile.ZipFile(settings["zip"]) as archive:
            self.assertEqual(set(archive.namelist()), kPackageFiles)
            batch = archive.read("analyze-folder.bat")
            readme = archive.read("README.txt")
        for what, text in (("analyze-folder.bat", batch), ("README.txt", readme)):
            with self.subTest(what):
                self.assertTrue(text.endswith(b"\r\n"))
                self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), "a line without CR LF")
        batch.decode("ascii")
        self.assertTrue(readme.startswith(b"\xef\xbb\xbf"), "README without its UTF-8 mark")
        readmeText = readme.decode("utf-8")
        for option in kOptions:
            with self.subTest(option):
                self.assertRegex(readmeText, r"(?m)^\s+" + re.escape(option) + r"\s")
        for fragment in ("quorrin DLL", "終了コード", "Exit codes", "qrn.dll", "analyze-folder.bat"):
            with self.subTest(fragment):
                self.assertIn(fragment, readmeText)

    def testBatchWritesOneReportPerMediaFile(self):
        package = self.unpack()
        media = self.mediaFolder()
        code, console = self.runBatch(package, media, display=True)
        self.assertEqual(code, 0, console)
        self.assertIn(f"{len(kMedia)} report(s) written.", console)
        self.assertEqual(self.reports(media), sorted(stem(name) + ".txt" for _, name in kMedia))
        for _, name in kMedia:
            with self.subTest(name):
                with open(os.path.join(media, stem(name) + ".txt"), "rb") as file:
                    report = file.read()
                self.assertTrue(report.endswith(b"\r\n"), report)
                self.assertEqual(report.count(b"\n"), report.count(b"\r\n"), report)
                lines = report[:-2].split(b"\r\n")
                self.assertEqual(lines[0].decode(kConsoleCodePage), name)
                self.assertGreater(len(lines), 3, report)
                self.assertEqual(lines[-2], b"")
                self.assertRegex(lines[-1], rb"^quorrin DLL \d{6,} Unicode ")

    def testFailedRunStopsTheBatch(self):
        blocked = kMedia[0][1]
        # (what, files left out of the zip, report names taken by folders, exit code)
        cases = [
            ("no qrn.dll beside the program", ("qrn.dll",), (), 1),
            ("the first report cannot be written", (), (stem(blocked) + ".txt",), 2),
        ]
        for what, leaveOut, takenNames, exitCode in cases:
            with self.subTest(what):
                shutil.rmtree(self.root)
                os.makedirs(self.root)
                package = self.unpack(leaveOut)
                media = self.mediaFolder()
                for name in takenNames:
                    os.makedirs(os.path.join(media, name))
                code, console = self.runBatch(package, media, display=False)
                self.assertEqual(code, 1, console)
                self.assertEqual(console.count("failed on"), 1, console)
                self.assertIn(f'failed on "{blocked}" with exit code {exitCode}', console)
                # The runs after the failed one never happened.
                self.assertEqual(self.reports(media), sorted(takenNames))

    def testBatchNeedsAnExistingFolder(self):
        package = self.unpack()
        code, console = self.runBatch(package, os.path.join(self.root, "missing"), display=False)
        self.assertEqual(code, 2, console)
        self.assertIn("folder not found", console)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--zip", required=True)
    parser.add_argument("--media", required=True)
    args, rest = parser.parse_known_args()
    settings.update(vars(args))
    unittest.main(argv=[sys.argv[0]] + rest)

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
import time
import unittest
import zipfile

settings = {}

kPackageFiles = {"quorrinbat.exe", "qrn.dll", "README.txt", "analyze-folder.bat"}
kOptions = ["-i", "-ofilenamefix", "-ofilename", "-ofoldermedia", "-ofolder",
            "-mpwg2delaymsec", "-mpeg2delaypts", "-mpeg2delaysample", "-wavpackmetaseek"]
# A media library of two levels, named as a user's files might be: blanks,
# &, %, !, ^, parentheses and Japanese. (fixture, path under the library)
kTree = [("ps2-mp2-audio-500ms-late-bf2.mpg", "late audio & more.mpg"),
         ("wav-pcm16-mono.wav", "50% mono.wav"),
         ("flac-16bit-tags.flac", "sub (1)/tagged!clip.flac"),
         ("mp3-id3v2.mp3", "sub (1)/x^y.mp3"),
         ("mp3-id3v24-tags.mp3", "sub (1)/日本語のクリップ.mp3"),
         ("wav-pcm16-mono.wav", "sub (1)/broken.wav"),
         ("flac-16bit-tags.flac", "sub (1)/done.flac")]
# The Japanese file's title tag is Japanese too: our engine's report gives it
# in the ANSI code page of the rig (932).
kJapanese = "sub (1)/日本語のクリップ.mp3"
kJapaneseTitle = "Tag title: 日本語のタイトル"
# broken.wav's report is read-only and older than it, so it cannot be
# written; done.flac's report is newer than it, so it is up to date.
kBroken = "sub (1)/broken.wav"
kDone = "sub (1)/done.flac"
kEarlierReport = b"an earlier report\r\n"
# A run that shows a box nobody presses would wait for ever; this ends it.
kBatchTimeoutSeconds = 120
# cmd and the program write their console text in the rig's code page.
kConsoleCodePage = "cp932"


def windowsPath(unixPath):
    """The C: drive path of a folder under the prefix's drive_c."""
    driveC = os.path.join(os.environ["WINEPREFIX"], "drive_c")
    relative = os.path.relpath(unixPath, driveC)
    return "C:\\" + relative.replace("/", "\\")


def reportName(name):
    """The report of a media file: its whole name followed by .txt."""
    return name + ".txt"


def reportOf(root, name):
    return os.path.join(root, reportName(name))


def windowsName(name):
    return name.replace("/", "\\")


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

    def library(self):
        """The media tree, with done.flac's report up to date and broken.wav's
        read-only and stale. Its root folder."""
        root = self.makeLibrary(kTree, "my library")
        hourAgo = time.time() - 3600
        for name in (kBroken, kDone):
            with open(reportOf(root, name), "wb") as file:
                file.write(kEarlierReport)
        os.utime(os.path.join(root, kDone), (hourAgo, hourAgo))
        os.utime(reportOf(root, kBroken), (hourAgo, hourAgo))
        os.chmod(reportOf(root, kBroken), 0o444)
        return root

    def runBatch(self, package, *arguments, display=False):
        """Runs the batch file with arguments (folders under the prefix's C:
        drive given by their Linux paths); its exit code and console text."""
        environment = dict(os.environ)
        if not display:
            # Without a display every box fails at once, as if OK were pressed.
            environment.pop("DISPLAY", None)
        # Started from the package folder by its bare name: cmd /c drops the
        # outer quotes of a line with more than two, so only the media folder
        # is quoted; %~dp0 still holds the blank of the package's folder.
        driveC = os.path.join(os.environ["WINEPREFIX"], "drive_c")
        command = ["wine", "cmd", "/c", "analyze-folder.bat"] + [
            windowsPath(a) if a.startswith(driveC) else a for a in arguments]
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

    def makeLibrary(self, files, name="library"):
        """A media folder of (fixture, path under it) pairs; its root folder."""
        root = os.path.join(self.root, name)
        os.makedirs(root, exist_ok=True)
        for fixture, name in files:
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            shutil.copyfile(os.path.join(settings["media"], fixture), path)
        return root

    def reports(self, root):
        """Every report under root: relative name -> (bytes, modification time)."""
        found = {}
        for folder, _, names in os.walk(root):
            for name in names:
                if name.endswith(".txt"):
                    path = os.path.join(folder, name)
                    with open(path, "rb") as file:
                        found[os.path.relpath(path, root)] = (file.read(), os.stat(path).st_mtime_ns)
        return found

    def assertReportOf(self, report, mediaName):
        """A report as the tool writes it, headed by the media file's name."""
        self.assertTrue(report.endswith(b"\r\n"), report)
        self.assertEqual(report.count(b"\n"), report.count(b"\r\n"), report)
        lines = report[:-2].split(b"\r\n")
        self.assertEqual(lines[0].decode(kConsoleCodePage), os.path.basename(mediaName))
        self.assertGreater(len(lines), 3, report)
        self.assertEqual(lines[-2], b"")
        self.assertRegex(lines[-1], rb"^quorrin DLL \d{6,} Unicode ")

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
        # Every kind of file the engine has a fixture for is one the batch picks up.
        patterns = set(re.search(r'set "patterns=([^"]*)"', batch.decode("ascii")).group(1).split())
        kinds = {name[:-len(".ffprobe")].rsplit(".", 1)[-1].lower()
                 for name in os.listdir(settings["media"]) if name.endswith(".ffprobe")}
        for kind in sorted(kinds):
            with self.subTest(kind):
                self.assertIn("*." + kind, patterns)
        self.assertTrue(readme.startswith(b"\xef\xbb\xbf"), "README without its UTF-8 mark")
        readmeText = readme.decode("utf-8")
        for option in kOptions:
            with self.subTest(option):
                self.assertRegex(readmeText, r"(?m)^\s+" + re.escape(option) + r"\s")
        # Both halves say how the batch names reports and that PATH keeps its
        # absolute entries.
        for fragment in ("quorrin DLL", "終了コード", "Exit codes", "qrn.dll", "analyze-folder.bat",
                         "clip.mpg.txt", "PATH の絶対パス", "absolute entries stay"):
            with self.subTest(fragment):
                self.assertIn(fragment, readmeText)

    def testBatchWalksTheTreeKeepsGoingAndPassesOverWhatIsDone(self):
        package = self.unpack()
        root = self.library()
        before = self.reports(root)

        code, console = self.runBatch(package, root, "/s")
        self.assertEqual(code, 1, console)
        lines = console.splitlines()
        for index, (_, name) in enumerate(sorted(kTree, key=lambda entry: entry[1])):
            with self.subTest(name):
                # Every file has its progress line, with the count known from the start.
                self.assertTrue(any(re.match(r"\[\d/%d\] " % len(kTree), line) and
                                    line.endswith(windowsName(name)) for line in lines), console)
        broken = windowsPath(os.path.join(root, kBroken))
        self.assertIn(f"failed (exit code 2: an error was shown, the report may be missing): {broken}",
                      lines)
        self.assertIn(f"up to date, passed over: {windowsPath(os.path.join(root, kDone))}", console)
        self.assertEqual(lines[-1], f"5 written, 1 up to date, 1 failed, of {len(kTree)}.")
        after = self.reports(root)
        written = {name for name in after if name not in before}
        self.assertEqual(written, {os.path.normpath(reportName(name)) for _, name in kTree
                                   if name not in (kBroken, kDone)})
        for _, name in kTree:
            if name not in (kBroken, kDone):
                with self.subTest(name):
                    self.assertReportOf(after[os.path.normpath(reportName(name))][0], name)
        for name in (kBroken, kDone):
            with self.subTest(name):
                key = os.path.normpath(reportName(name))
                self.assertEqual(after[key], before[key], "an earlier report was rewritten")
        japanese = after[os.path.normpath(reportName(kJapanese))][0]
        self.assertIn(b"\r\n" + kJapaneseTitle.encode(kConsoleCodePage) + b"\r\n", japanese)

        # A second run finds everything done but the file that still fails.
        code, console = self.runBatch(package, root, "/s")
        self.assertEqual(code, 1, console)
        self.assertEqual(console.splitlines()[-1], f"0 written, 6 up to date, 1 failed, of {len(kTree)}.")
        self.assertEqual(self.reports(root), after, "the second run wrote a report")

        # Without /s only the top folder; /force writes its reports anew.
        code, console = self.runBatch(package, root, "/force")
        self.assertEqual(code, 0, console)
        self.assertEqual(console.splitlines()[-1], "2 written, 0 up to date, 0 failed, of 2.")
        again = self.reports(root)
        for _, name in kTree:
            key = os.path.normpath(reportName(name))
            with self.subTest(name):
                if "/" in name:
                    self.assertEqual(again[key], after[key])
                else:
                    self.assertNotEqual(again[key][1], after[key][1], "not written anew")

    def testEachReportIsNamedAfterItsWholeMediaNameAndJudgedByItsOwnTime(self):
        package = self.unpack()
        root = self.makeLibrary([("mp3-id3v2.mp3", "song.mp3"),
                                 ("ps2-mpeg2-mp2.mpg", "clip.mpg"),
                                 ("mp4-h264-aac-faststart.mp4", "clip.mp4")])
        # A user's own file that the old naming (song.txt) took for the report.
        lyrics = b"la la la\r\n"
        with open(os.path.join(root, "song.txt"), "wb") as file:
            file.write(lyrics)
        hourAgo = time.time() - 3600
        os.utime(os.path.join(root, "song.txt"), (hourAgo, hourAgo))

        code, console = self.runBatch(package, root)
        self.assertEqual(code, 0, console)
        self.assertEqual(console.splitlines()[-1], "3 written, 0 up to date, 0 failed, of 3.")
        with open(os.path.join(root, "song.txt"), "rb") as file:
            self.assertEqual(file.read(), lyrics, "the user's file was overwritten")
        after = self.reports(root)
        self.assertEqual(set(after), {"song.txt", "song.mp3.txt", "clip.mpg.txt", "clip.mp4.txt"})
        for name in ("song.mp3", "clip.mpg", "clip.mp4"):
            with self.subTest(name):
                self.assertReportOf(after[reportName(name)][0], name)

        # Each report is up to date against its own media file only.
        code, console = self.runBatch(package, root)
        self.assertEqual(console.splitlines()[-1], "0 written, 3 up to date, 0 failed, of 3.")
        os.utime(os.path.join(root, "clip.mp4"), (time.time() + 60, time.time() + 60))
        code, console = self.runBatch(package, root)
        self.assertEqual(code, 0, console)
        self.assertEqual(console.splitlines()[-1], "1 written, 2 up to date, 0 failed, of 3.")
        self.assertIn("[1/3] up to date, passed over: " + windowsPath(os.path.join(root, "clip.mpg")),
                      console.splitlines())
        again = self.reports(root)
        self.assertEqual(again["clip.mpg.txt"], after["clip.mpg.txt"])
        self.assertNotEqual(again["clip.mp4.txt"][1], after["clip.mp4.txt"][1], "not written anew")

    def testPathTooLongForTheToolIsCountedFailedWithoutABox(self):
        package = self.unpack()
        # Media paths of 255 characters (the most the tool takes) and of 256,
        # which is passed over before any box could wait for someone.
        folder = "d" * 120
        prefix = windowsPath(os.path.join(self.root, "library", folder)) + "\\"
        names = {}
        for length in (255, 256):
            suffix = "-%d.wav" % length
            names[length] = "x" * (length - len(prefix) - len(suffix)) + suffix
            self.assertEqual(len(prefix + names[length]), length)
        root = self.makeLibrary([("wav-pcm16-mono.wav", os.path.join(folder, name)) for name in names.values()])

        code, console = self.runBatch(package, root, "/s", display=True)
        self.assertEqual(code, 1, console)
        lines = console.splitlines()
        self.assertIn("failed (path longer than the 255 characters the tool takes): " + prefix + names[256], lines)
        self.assertEqual(lines[-1], "1 written, 0 up to date, 1 failed, of 2.")
        self.assertEqual(set(self.reports(root)), {os.path.join(folder, names[255] + ".txt")})

    def testEngineThatCannotBeLoadedStopsTheBatch(self):
        package = self.unpack(("qrn.dll",))
        root = self.library()
        before = self.reports(root)
        code, console = self.runBatch(package, root, "/s")
        self.assertEqual(code, 1, console)
        lines = console.splitlines()
        self.assertEqual(sum(line.startswith("failed (exit code 1: qrn.dll could not be loaded)")
                             for line in lines), 1, console)
        self.assertIn("Stopped: qrn.dll could not be loaded, so no file can be analysed.", lines)
        self.assertEqual(lines[-1], f"0 written, 0 up to date, 1 failed, of {len(kTree)}.")
        self.assertEqual(self.reports(root), before)

    def testWrongArgumentsEndWithTwo(self):
        package = self.unpack()
        cases = [("missing folder", [os.path.join(self.root, "missing")], "folder not found"),
                 ("unknown option", [self.root, "/x"], "usage: analyze-folder.bat FOLDER [/s] [/force]"),
                 ("two folders", [self.root, self.root], "usage:")]
        for what, arguments, message in cases:
            with self.subTest(what):
                code, console = self.runBatch(package, *arguments)
                self.assertEqual(code, 2, console)
                self.assertIn(message, console)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--zip", required=True)
    parser.add_argument("--media", required=True)
    args, rest = parser.parse_known_args()
    settings.update(vars(args))
    unittest.main(argv=[sys.argv[0]] + rest)

/*
 * Checks a finished run of the program. endedByItself turns away runs that never launched, never
 * started, did not end or left a visible window. oneBox builds on it and demands exactly one box
 * with the given icon, the shared caption, a lone OK button and exit code 2. The public checks
 * only choose the icon and whether the text must match whole or just appear in the box.
 */
#include "RunChecks.h"

#include <cstdio>

#include "ExpectedText.h"
#include "Text.h"

namespace report {
namespace {

// The exit code expected after the run has shown its one box.
constexpr DWORD kExitFailed = 2;
// "\x%02X" prints four characters plus the terminator, so eight leaves room.
constexpr size_t kEscapeCapacity = 8;

// Only the first failing condition is reported, so a launch error hides the later ones.
testing::AssertionResult endedByItself(const harness::RunResult& run) {
  if (!run.error.empty()) return testing::AssertionFailure() << "not run: " << harness::toUtf8(run.error);
  if (!run.started) return testing::AssertionFailure() << "not started";
  if (run.timedOut) return testing::AssertionFailure() << "did not end";
  if (!run.strayWindows.empty())
    return testing::AssertionFailure() << "visible window " << harness::toUtf8(run.strayWindows[0]);
  return testing::AssertionSuccess();
}

std::string describe(const harness::Box& box) {
  return std::string("box [") + harness::iconName(box.icon) + "] \"" + harness::toUtf8(box.caption) + "\": " +
         harness::toUtf8(harness::joinedText(box));
}

// whole: the box's text is text; otherwise it holds text.
testing::AssertionResult oneBox(const harness::RunResult& run, harness::IconKind icon, const std::wstring& text,
                                bool whole = true) {
  testing::AssertionResult ended = endedByItself(run);
  if (!ended) return ended;
  // With no box or several boxes, every box is listed so the failure shows what appeared.
  if (run.boxes.size() != 1) {
    auto failure = testing::AssertionFailure() << run.boxes.size() << " boxes";
    for (const harness::Box& box : run.boxes) failure << "\n  " << describe(box);
    return failure;
  }
  const harness::Box& box = run.boxes[0];
  const std::wstring shown = harness::joinedText(box);
  // A partial match uses find, so an empty text matches any box.
  const bool textMatches = whole ? shown == text : shown.find(text) != std::wstring::npos;
  if (box.icon != icon || box.caption != kCaption || !textMatches ||
      box.buttons != std::vector<std::wstring>{L"OK"})
    return testing::AssertionFailure() << describe(box) << "\n  expected [" << harness::iconName(icon) << "]: "
                                       << harness::toUtf8(text);
  // The exit code is checked only after the box, so a wrong box is reported first.
  if (run.exitCode != kExitFailed) return testing::AssertionFailure() << "exit code " << run.exitCode;
  return testing::AssertionSuccess();
}

}  // namespace

testing::AssertionResult cleanRun(const harness::RunResult& run) {
  testing::AssertionResult ended = endedByItself(run);
  if (!ended) return ended;
  // Only the first box is described, which is enough to show why the run was not clean.
  if (!run.boxes.empty()) return testing::AssertionFailure() << describe(run.boxes[0]);
  if (run.exitCode != 0) return testing::AssertionFailure() << "exit code " << run.exitCode;
  return testing::AssertionSuccess();
}

testing::AssertionResult exceptionBox(const harness::RunResult& run, const std::wstring& text) {
  return oneBox(run, harness::IconKind::Stop, text);
}

testing::AssertionResult exceptionBoxHolding(const harness::RunResult& run, const std::wstring& part) {
  return oneBox(run, harness::IconKind::Stop, part, false);
}

testing::AssertionResult messageBox(const harness::RunResult& run, const std::wstring& text) {
  return oneBox(run, harness::IconKind::None, text);
}

// Backslashes are doubled so the output reads one way only; any byte outside printable ASCII
// becomes a hex escape. For example, "a\r\n" becomes "a\x0D\x0A".
std::string escaped(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char code[kEscapeCapacity];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      out += code;
    }
  }
  return out;
}

}  // namespace report

#include "Expect.h"

#include "Sandbox.h"
#include "Text.h"

namespace e2e {

void expectCleanEnd(const harness::RunResult& run) {
  ASSERT_TRUE(run.error.empty()) << harness::toUtf8(run.error);
  ASSERT_TRUE(run.started);
  EXPECT_FALSE(run.timedOut) << "still running at the time limit";
  for (const std::wstring& stray : run.strayWindows) {
    ADD_FAILURE() << "visible window: " << harness::toUtf8(stray);
  }
}

void expectSuccessWithoutBox(const harness::RunResult& run) {
  expectCleanEnd(run);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(run.exitCode, 0u);
}

void expectMessageBox(const harness::RunResult& run, const std::wstring& text) {
  ASSERT_EQ(run.boxes.size(), 1u);
  const harness::Box& box = run.boxes[0];
  EXPECT_EQ(box.caption, kCaption);
  EXPECT_EQ(harness::toUtf8(harness::joinedText(box)), harness::toUtf8(text));
  EXPECT_EQ(box.icon, harness::IconKind::None) << harness::iconName(box.icon);
  EXPECT_EQ(box.buttons, std::vector<std::wstring>{L"OK"});
}

}  // namespace e2e

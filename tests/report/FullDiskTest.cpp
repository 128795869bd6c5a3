// A report that cannot be written for want of space: the write error, and
// nothing of the earlier report lost. The disk is a small tmpfs that the
// fulldisk.sh fixture maps to a drive letter and names in QB_FULLDISK_DRIVE
// (the letter and colon) and QB_FULLDISK_UNIX (its Unix folder).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Environment.h"
#include "ExpectedText.h"
#include "ProgramCopy.h"
#include "RunChecks.h"
#include "Text.h"
#include "vcl/UniqueHandle.h"

namespace report {
namespace {

constexpr wchar_t kMarker[] = L"fulldisk.marker";
constexpr wchar_t kFiller[] = L"filler.bin";
constexpr DWORD kFillChunk = 4096;
const std::string kEarlierReport = "earlier.mp4\r\nearlier analysis\r\n\r\nquorrin DLL 000001 Unicode \r\n";

// Writes to path until the disk refuses even a single byte. False when the
// file could not be opened.
bool fillDisk(const std::wstring& path) {
  vcl::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                   nullptr));
  if (!file) return false;
  const std::string chunk(kFillChunk, '\0');
  for (DWORD size = kFillChunk; size > 0; size /= 2) {
    DWORD written = 0;
    while (WriteFile(file.get(), chunk.data(), size, &written, nullptr) && written == size) {
    }
  }
  return true;
}

// Everything this test put on the disk goes when it ends.
class DiskCleaner {
 public:
  explicit DiskCleaner(std::wstring root) : root_(std::move(root)) {}
  ~DiskCleaner() {
    for (const std::wstring& name : folderEntries(root_)) {
      if (name != kMarker) DeleteFileW((root_ + name).c_str());
    }
  }
  DiskCleaner(const DiskCleaner&) = delete;
  DiskCleaner& operator=(const DiskCleaner&) = delete;

 private:
  std::wstring root_;
};

struct FullDiskCase {
  const char* name;
  bool earlier;  // an earlier report is on the disk
};

void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

const FullDiskCase kFullDiskCases[] = {
    {"EarlierReportKept", true},
    {"NoReportLeft", false},
};

class FullDisk : public testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, RaisesEWriteErrorAndLosesNothing) {
  const FullDiskCase& c = GetParam();
  const std::wstring drive = harness::environmentVariable(L"QB_FULLDISK_DRIVE");
  const std::wstring unixFolder = harness::environmentVariable(L"QB_FULLDISK_UNIX");
  if (drive.empty() || unixFolder.empty()) GTEST_SKIP() << "no small disk mounted (fulldisk.sh)";
  const std::wstring root = drive + L"\\";
  // The marker seen through both names proves the letter leads to the tmpfs.
  const auto marker = harness::readFileBytes(root + kMarker);
  ASSERT_TRUE(marker.has_value()) << "drive " << harness::toUtf8(drive) << " does not lead to the small disk";
  ASSERT_EQ(marker, harness::readFileBytes(harness::fromUnixPath(unixFolder + L"/") + kMarker));

  DiskCleaner cleaner(root);
  const std::wstring target = root + L"quorrinreport.txt";
  if (c.earlier) {
    ASSERT_TRUE(harness::writeFileBytes(target, kEarlierReport));
  }
  ASSERT_TRUE(fillDisk(root + kFiller));
  const std::vector<std::wstring> before = folderEntries(root);

  ProgramCopy program(L"fulldisk");
  ASSERT_TRUE(program.ready());
  EngineScript script;
  script.reportText = "new\r\n";
  ASSERT_TRUE(program.setScript(script));
  harness::RunResult run = program.run(L"-i {dir}clip.mp4 -ofolder " + root);

  EXPECT_TRUE(exceptionBox(run, exceptionBoxText(kWriteErrorMessage)));
  EXPECT_EQ(folderEntries(root), before) << "a temporary file was left";
  if (c.earlier) {
    EXPECT_EQ(harness::readFileBytes(target), kEarlierReport);
  } else {
    EXPECT_FALSE(harness::pathExists(target));
  }
}

INSTANTIATE_TEST_SUITE_P(Report, FullDisk, testing::ValuesIn(kFullDiskCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace report

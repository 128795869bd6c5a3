// qrn.dll through its exports, as the program calls it: the call order, the
// request layout, the text budget, the ANSI conversion, and bad requests.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dll/EngineRequest.h"

namespace qrn::dll {
namespace {

struct ModuleCloser {
  void operator()(HMODULE m) const { FreeLibrary(m); }
};
using UniqueModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleCloser>;

// One declaration per export; the pointer types come from these.
int __stdcall Unicode();
int __stdcall GetDllVersion();
void __stdcall SetPath(const wchar_t*);
void __stdcall Init();
void __stdcall GetInfo(EngineRequest*);
void __stdcall ReFormFull(const EngineRequest*, char*);
void __stdcall GetDllComment(EngineRequest*);
void __stdcall InitFree();
int __stdcall GetFileFormat(const EngineRequest*);

template <typename F>
F* entry(HMODULE m, const char* name) {
  return reinterpret_cast<F*>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

// Bytes written past ReportText's 1,024 would land on this canary.
constexpr size_t kCanary = 64;

struct EngineRun {
  std::string text;
  std::string comment;
  int fileFormat = 0;
  bool canaryIntact = true;
};

class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    module_.reset(LoadLibraryW(L"qrn.dll"));
    ASSERT_TRUE(module_) << "qrn.dll not found beside the test";
  }

  EngineRun run(const std::wstring& path, uint32_t flags) {
    HMODULE m = module_.get();
    auto request = std::make_unique<EngineRequest>();
    std::memset(request.get(), 0, sizeof *request);
    for (size_t i = 0; i < path.size() && i < kMediaPathUnits; ++i) request->mediaPath[i] = path[i];
    request->flags = flags;
    std::vector<char> report(kReportTextBytes + kCanary, '\x5A');
    std::memset(report.data(), 0, kReportTextBytes);

    EXPECT_EQ(entry<decltype(Unicode)>(m, "Unicode")(), 1);
    entry<decltype(GetDllVersion)>(m, "GetDllVersion")();
    entry<decltype(SetPath)>(m, "SetPath")(L"C:\\tools\\");
    entry<decltype(Init)>(m, "Init")();
    entry<decltype(GetInfo)>(m, "GetInfo")(request.get());
    entry<decltype(ReFormFull)>(m, "ReFormFull")(request.get(), report.data());
    entry<decltype(GetDllComment)>(m, "GetDllComment")(request.get());
    EXPECT_EQ(entry<decltype(Unicode)>(m, "Unicode")(), 1);
    EngineRun r;
    r.fileFormat = entry<decltype(GetFileFormat)>(m, "GetFileFormat")(request.get());
    entry<decltype(InitFree)>(m, "InitFree")();
    r.text.assign(report.data(), strnlen(report.data(), kReportTextBytes));
    r.comment.assign(request->engineComment, strnlen(request->engineComment, sizeof request->engineComment));
    for (size_t i = kReportTextBytes; i < report.size(); ++i) r.canaryIntact &= report[i] == '\x5A';
    return r;
  }

  static std::wstring media(const wchar_t* name) {
    return std::wstring(QRN_MEDIA_DIR_W) + L"\\" + name;
  }

  UniqueModule module_;
};

TEST_F(Engine, AllNineExportsAreThereUndecorated) {
  for (const char* name : {"Unicode", "GetDllVersion", "SetPath", "Init", "GetInfo", "ReFormFull", "GetDllComment",
                           "InitFree", "GetFileFormat"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(GetProcAddress(module_.get(), name), nullptr);
  }
  EXPECT_GT(entry<decltype(GetDllVersion)>(module_.get(), "GetDllVersion")(), 0);
}

struct FileCase {
  const wchar_t* name;
  uint32_t flags;
  const char* expected;  // a piece of the text
  int fileFormat;
};

TEST_F(Engine, AnalysesFilesUnderTheirFlags) {
  const FileCase cases[] = {
      {L"wav-pcm16-mono.wav", 0, "Format: WAV\r\nFile size: 16044 bytes\r\n", 1},
      {L"wavpack-apev2.wv", 8, "Tag title: Sine", 1},
      {L"wavpack-unknown-length.wv", 8, "Duration: 00:00:02.000", 1},
      // A stream's profile and DSD's one-bit rate reach the text.
      {L"dsf-dsd64-id3.dsf", 0, "Stream 1: Audio, DSD (DSD64), 2822400 Hz, 2 channels, 1 bit", 1},
      // Each delay bit reaches the text (values from the fixture's .delay).
      {L"ps2-mp2-audio-500ms-late-bf2.mpg", 1, " 490 ", 1},
      {L"ps2-mp2-audio-500ms-late-bf2.mpg", 2, " 44098 ", 1},
      {L"ps2-mp2-audio-500ms-late-bf2.mpg", 4, " 23518 ", 1},
      {L"make-audio-fixtures.sh", 0, "Unknown or unsupported format (", 2},
      {L"no-such-file.wav", 0, "Cannot open", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " flags " << c.flags);
    EngineRun r = run(media(c.name), c.flags);
    EXPECT_NE(r.text.find(c.expected), std::string::npos) << r.text;
    EXPECT_EQ(r.fileFormat, c.fileFormat);
    EXPECT_TRUE(r.canaryIntact);
    EXPECT_FALSE(r.comment.empty());
    EXPECT_LT(r.comment.size(), 200u);
  }
  EXPECT_EQ(run(media(L"wavpack-apev2.wv"), 0).text.find("Tag title"), std::string::npos);
}

TEST_F(Engine, TagValuesComeInTheAnsiCodePage) {
  EngineRun r = run(media(L"flac-japanese-title.flac"), 0);
  const wchar_t* title = L"\u65E5\u672C\u8A9E\u306E\u30BF\u30A4\u30C8\u30EB";
  char ansi[64] = {};
  WideCharToMultiByte(GetACP(), 0, title, -1, ansi, sizeof ansi - 1, "?", nullptr);
  EXPECT_NE(r.text.find(std::string("Tag title: ") + ansi), std::string::npos) << r.text << " ACP " << GetACP();
}

TEST_F(Engine, NonAsciiPathOpens) {
  // The working folder is the build's bin folder.
  wchar_t here[MAX_PATH] = {};
  ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, here), 0u);
  std::wstring copy = std::wstring(here) + L"\\\u65E5\u672C-qrn-copy.wav";
  if (!CopyFileW(media(L"wav-pcm16-mono.wav").c_str(), copy.c_str(), FALSE))
    GTEST_SKIP() << "cannot make the file (error " << GetLastError()
                 << "); under Wine this needs the ja_JP.UTF-8 locale on the host";
  EngineRun r = run(copy, 0);
  DeleteFileW(copy.c_str());
  EXPECT_NE(r.text.find("Format: WAV"), std::string::npos) << r.text;
}

TEST_F(Engine, BadRequestsDoNotFault) {
  // A path that fills all 256 units without a terminator.
  EngineRun r = run(std::wstring(kMediaPathUnits, L'a'), 0);
  EXPECT_NE(r.text.find("Cannot open"), std::string::npos);
  EXPECT_TRUE(r.canaryIntact);
  // Null pointers and a request GetInfo never saw.
  HMODULE m = module_.get();
  entry<decltype(GetInfo)>(m, "GetInfo")(nullptr);
  entry<decltype(GetDllComment)>(m, "GetDllComment")(nullptr);
  entry<decltype(ReFormFull)>(m, "ReFormFull")(nullptr, nullptr);
  EXPECT_EQ(entry<decltype(GetFileFormat)>(m, "GetFileFormat")(nullptr), 0);
  auto fresh = std::make_unique<EngineRequest>();
  std::memset(fresh.get(), 0, sizeof *fresh);
  std::vector<char> report(kReportTextBytes, 0);
  entry<decltype(ReFormFull)>(m, "ReFormFull")(fresh.get(), report.data());
  EXPECT_LT(strnlen(report.data(), report.size()), report.size());
}

}  // namespace
}  // namespace qrn::dll

#include "Unit1.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "AnalyzeMediaFile.h"
#include "AnsiText.h"
#include "CommandLine.h"
#include "Dialogs.h"
#include "System.h"

TForm1* Form1 = nullptr;

const wchar_t UsageText[] =
    L"quorrinbat 151208\n"
    L"解析内容をテキストファイルに出力します\n"
    L"-i ファイル名\n"
    L"-ofilenamefix 出力ファイル名をquorrinreport.txtにします(デフォルト)\n"
    L"-ofilename 出力ファイル名を 指定します\n"
    L"\n"
    L"-ofoldermedia 出力フォルダをメディアファイルがあるフォルダにします(デフォルト)\n"
    L"-ofolder x:xxxx 出力フォルダを指定します\n"
    L"\n"
    L"--- 解析オプション ---\n"
    L"MPEG2コンテナでMP2音声使用時に有効\n"
    L"-mpwg2delaymsec -mpeg2delaypts -mpeg2delaysample\n"
    L"-wavpackmetaseek WavPackのMetaシークをする\n";

namespace {

const wchar_t kDefaultReportName[] = L"quorrinreport.txt";
// "パス修正" in code page 932, whatever the system's code page.
const char kPathFixedWords[] = "\x83\x70\x83\x58\x8f\x43\x90\xb3";

enum class Effect { InputPath, NameFix, Name, FolderMedia, Folder, Flag };

struct Option {
  const wchar_t* name;
  Effect effect;
  uint32_t flag;             // Effect::Flag: the bit it sets
  const wchar_t* tooLong;    // value options: the refusal for a value that does not fit
};

// Tested in this order; the first match applies.
const Option kOptions[] = {
    {L"-i", Effect::InputPath, 0, L"-i の値が長すぎます(最大255文字)"},
    {L"-ofilenamefix", Effect::NameFix, 0, nullptr},
    {L"-ofilename", Effect::Name, 0, L"-ofilename の値が長すぎます(最大259文字)"},
    {L"-ofoldermedia", Effect::FolderMedia, 0, nullptr},
    {L"-ofolder", Effect::Folder, 0, L"-ofolder の値が長すぎます(末尾の\\を含めて最大259文字)"},
    {L"-mpwg2delaymsec", Effect::Flag, 1, nullptr},
    {L"-mpeg2delaypts", Effect::Flag, 2, nullptr},
    {L"-mpeg2delaysample", Effect::Flag, 4, nullptr},
    {L"-wavpackmetaseek", Effect::Flag, 8, nullptr},
};

bool matches(const std::wstring& argument, const wchar_t* option) {
  if (argument.empty()) return false;
  return CompareStringW(LOCALE_USER_DEFAULT, 0, argument.c_str(), static_cast<int>(argument.size()),
                        option, static_cast<int>(wcslen(option))) == CSTR_EQUAL;
}

const Option* findOption(const std::wstring& argument) {
  for (const Option& option : kOptions)
    if (matches(argument, option.name)) return &option;
  return nullptr;
}

// Copies value with its terminator when it fits in capacity units.
bool copyBounded(wchar_t* buffer, size_t capacity, const std::wstring& value) {
  if (value.size() >= capacity) return false;
  wmemcpy(buffer, value.c_str(), value.size() + 1);
  return true;
}

// The folder gets a backslash appended after the trim, so one trailing
// backslash does not count against the room it has.
bool folderFits(const std::wstring& value) {
  size_t length = value.size();
  if (length > 0 && value.back() == L'\\') --length;
  return length + 1 < kOutputFolderCapacity;
}

// A value that cannot be used: say so, and end the job before anything runs.
void refuse(const Option& option) {
  vcl::ShowMessage(option.tooLong);
  vcl::ExitCode = vcl::kExitCodeFailed;
  vcl::Application->Terminate();
}

}  // namespace

void TrimLastSlash(wchar_t* folder) {
  size_t n = wcslen(folder);
  printf("len=%d\n", static_cast<int>(n));
  if (n > 0 && folder[n - 1] == L'\\') {
    folder[n - 1] = L'\0';
    printf("TrimLastSlash: %s %s\n", kPathFixedWords, vcl::WideToAnsi(folder).c_str());
  }
  fflush(stdout);
}

const vcl::TPublishedMethod TForm1::kPublished[] = {
    {L"FormCreate", static_cast<vcl::TNotifyMethod>(&TForm1::FormCreate)},
};

TForm1::TForm1(vcl::TApplication* owner)
    : TForm(owner, {L"TForm1", kPublished, sizeof kPublished / sizeof kPublished[0]}) {}

void TForm1::FormCreate(vcl::TObject*) {
  wchar_t InputPath[kInputPathCapacity];
  wmemset(InputPath, 0, kInputPathCapacity);
  wmemset(OutputFileName, 0, kOutputFileNameCapacity);
  int NameMode = 0;
  int FolderMode = 0;

  const int count = vcl::ParamCount();
  if (count == 0) {
    vcl::ShowMessage(UsageText);
    vcl::Application->Terminate();
    return;
  }

  AnalysisFlags = 0;
  for (int i = 0; i <= count; ++i) {
    const Option* option = findOption(vcl::ParamStr(i));
    if (!option) continue;
    std::wstring value;
    if (option->tooLong) value = vcl::ParamStr(++i);
    bool fits = true;
    switch (option->effect) {
      case Effect::InputPath:
        fits = copyBounded(InputPath, kInputPathCapacity, value);
        break;
      case Effect::NameFix:
        NameMode = 1;
        copyBounded(OutputFileName, kOutputFileNameCapacity, kDefaultReportName);
        break;
      case Effect::Name:
        NameMode = 2;
        fits = copyBounded(OutputFileName, kOutputFileNameCapacity, value);
        break;
      case Effect::FolderMedia:
        FolderMode = 1;
        break;
      case Effect::Folder:
        FolderMode = 2;
        fits = folderFits(value) && copyBounded(OutputFolder, kOutputFolderCapacity, value);
        break;
      case Effect::Flag:
        AnalysisFlags |= option->flag;
        break;
    }
    if (!fits) {
      refuse(*option);
      return;
    }
  }

  if (NameMode == 0) copyBounded(OutputFileName, kOutputFileNameCapacity, kDefaultReportName);
  // The folder part of a media path (at most 255 units) always fits.
  if (OutputFolder[0] == L'\0' && FolderMode <= 1)
    copyBounded(OutputFolder, kOutputFolderCapacity, vcl::ExtractFilePath(InputPath));

  // An empty folder means the current folder: a backslash would turn it into
  // the root of the current drive.
  const bool folderGiven = OutputFolder[0] != L'\0';
  TrimLastSlash(OutputFolder);
  if (folderGiven) wcscat(OutputFolder, L"\\");

  AnalyzeMediaFile(InputPath);
  vcl::Application->Terminate();
}

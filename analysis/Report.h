// Report: the lines of the report and where it goes. Declares:
//   OutputPath          the report's path (folder followed by name)
//   ReportTextToWide    the engine's analysis text as UTF-16
//   MediaFileName       the first line: the media path's name part
//   FormatVersionLine   the last line, as 8-bit text
//   BuildOutputPath     joins OutputFolder and OutputFileName into OutputPath
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kOutputPathCapacity = 260;  // UTF-16 units, terminator included
constexpr size_t kVersionLineSize = 2048;    // bytes, terminator included

extern wchar_t OutputPath[kOutputPathCapacity];

// The text before the first zero byte within the capacity bytes at text (all
// of them when there is none), turned into UTF-16 from the ANSI code page.
std::wstring ReportTextToWide(const char* text, size_t capacity);

// The part of the media path after its last backslash or colon.
std::wstring MediaFileName(const wchar_t* mediaPath);

// Writes "quorrin DLL %.6d %s %s" (version, edition, comment) into line. The
// comment is read within commentCapacity bytes; one too long for the line is
// cut at a character boundary so that the line and its zero fit.
void FormatVersionLine(char (&line)[kVersionLineSize], int32_t version, const char* edition,
                       const char* comment, size_t commentCapacity);

// OutputPath = OutputFolder + OutputFileName. A join longer than OutputPath
// holds raises EFCreateError naming it, so no report goes to another path.
void BuildOutputPath();

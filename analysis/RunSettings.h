// RunSettings: what the command line decided for the run, written once before
// the analysis and only read afterwards. Declares:
//   OutputFileName, OutputFolder, AnalysisFlags and their capacities
#pragma once

#include <cstddef>
#include <cstdint>

// Capacities in UTF-16 code units, the terminating zero included.
constexpr size_t kInputPathCapacity = 256;
constexpr size_t kOutputFileNameCapacity = 260;
constexpr size_t kOutputFolderCapacity = 260;

// The report's file name, appended to OutputFolder unchanged.
extern wchar_t OutputFileName[kOutputFileNameCapacity];
// The report's folder: ends with a backslash, or is empty for the current folder.
extern wchar_t OutputFolder[kOutputFolderCapacity];
// Analysis options handed to the engine: bits 1, 2, 4, 8; 0 = none.
extern uint32_t AnalysisFlags;

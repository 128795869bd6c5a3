/*
 * Zero-initialised globals, filled from the command line.
 */
#include "RunSettings.h"

wchar_t OutputFileName[kOutputFileNameCapacity];
wchar_t OutputFolder[kOutputFolderCapacity];
uint32_t AnalysisFlags;

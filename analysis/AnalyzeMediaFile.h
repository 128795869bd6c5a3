// AnalyzeMediaFile: the one job of a run. Loads qrn.dll, checks that it is a
// complete Unicode edition, has it analyse the media file, saves the report
// and unloads the library. A library that cannot be loaded ends the process
// with exit code 1; a failed check shows its message and returns; a stack
// overflow in the engine ends it with exit code 2 after the exception box.
#pragma once

// mediaPath: zero-terminated UTF-16, at most 255 characters; may be empty.
void AnalyzeMediaFile(const wchar_t* mediaPath);

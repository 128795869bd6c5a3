// BusyRetry: trying a file operation again while another program holds the
// file for a moment (a virus scanner or a sync client opening a new file
// without sharing it). Declares:
//   IsBusyError       the errors that such a hold gives
//   RetryWhileBusy    repeats an operation while it fails with one of them
#pragma once

#include <windows.h>

namespace vcl {

// Tries of one operation before its busy error stands.
constexpr int kBusyAttempts = 10;
// Pause between two tries, in milliseconds: about two seconds in all.
constexpr DWORD kBusyPauseMs = 200;

// A sharing or lock violation, or ReplaceFileW's "could not remove the
// replaced file" and "could not move the replacement" (the latter with a
// backup name, where both files keep their names).
inline bool IsBusyError(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
}

// Calls attempt() (which returns 0 on success, else a system error code) up
// to attempts times, pausing pauseMs between tries, while it fails with a busy
// error; returns its last result.
template <class Attempt>
DWORD RetryWhileBusy(Attempt attempt, int attempts = kBusyAttempts, DWORD pauseMs = kBusyPauseMs) {
  DWORD error = attempt();
  for (int tried = 1; tried < attempts && IsBusyError(error); ++tried) {
    Sleep(pauseMs);
    error = attempt();
  }
  return error;
}

}  // namespace vcl

// The script a test writes beside a scripted engine (qrnscript.txt), one
// "key=value" per line:
//   version=42        GetDllVersion's answer (default 1)
//   unicode1=1        the first Unicode answer (default 1)
//   unicode2=1        the second and later Unicode answers (default 1)
//   text=68690d0a     ReFormFull's bytes, hex (default none); a 1,024-byte text
//                     fills ReportText with no terminator
//   comment=6162      GetDllComment's bytes, hex (default none)
//   fault=GetInfo     the call that faults (default none); "attach" and
//                     "detach" fault in DllMain when loaded and unloaded
//   faultkind=write   "write" to a read-only page, "read" from 0x10, or "stack":
//                     recurse until the stack overflows (default write)
//   faulthandled=1    the engine catches its fault itself and goes on
//   overrun=4096      ReFormFull writes this many bytes past the text buffer
//   load=qrndep.dll   Init loads this library by its bare name, as an engine
//                     loading a dependency at run time would
//   logdetach=1       log the unload ("detach") even without a fault there
//   logerrormode=1    Init logs the process's error mode
#pragma once

#include <cstddef>
#include <string>

namespace engine_script {

// Most bytes a script may give for the analysis text: the caller's buffer.
constexpr size_t kTextCapacity = 1024;
// Most bytes a script may give for the comment: the whole comment field, so a
// test can leave it without a terminator or longer than the version line.
constexpr size_t kCommentCapacity = 16024;

// How a scripted fault is raised.
enum class FaultKind { Write, Read, Stack };

// What a scripted engine does.
struct Script {
  int version = 1;
  int unicodeFirst = 1;
  int unicodeLater = 1;
  std::string text;       // at most kTextCapacity bytes
  std::string comment;    // at most kCommentCapacity bytes
  std::string faultCall;  // export name; empty: never fault
  FaultKind faultKind = FaultKind::Write;
  bool faultHandled = false;  // caught by the engine's own handler
  size_t overrun = 0;         // bytes written past the text buffer
  std::string load;           // a library Init loads by name; empty: none
  bool logDetach = false;
  bool logErrorMode = false;
};

// Parses a script's bytes. Unknown keys and malformed lines are skipped; hex
// beyond a capacity is cut at it.
Script parseScript(const std::string& bytes);

}  // namespace engine_script

// EngineRequest: the block the program shares with the engine for one run,
// and the engine's own use of its reserved bytes (the analysis result kept
// between GetInfo and ReFormFull, so the engine needs no global state).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrn::dll {

// MediaPath capacity in UTF-16 units, the terminator included.
constexpr size_t kMediaPathUnits = 256;
// ReportText capacity in bytes, the terminator included.
constexpr size_t kReportTextBytes = 1024;
// EngineComment bytes we allow ourselves, the terminator included; the
// program's version line must hold it with its own 30-odd bytes.
constexpr size_t kCommentBytes = 200;
// Marks the result area as written by our GetInfo ("QRN1").
constexpr uint32_t kResultMagic = 0x314E5251;

// What GetInfo leaves for ReFormFull and GetFileFormat.
struct StoredResult {
  uint32_t magic;                 // kResultMagic once GetInfo has run
  int32_t fileFormat;             // GetFileFormat's answer
  char text[kReportTextBytes];    // zero-terminated ANSI text
};

struct EngineRequest {
  char16_t mediaPath[kMediaPathUnits];   // written by the program
  union {
    uint8_t reservedHead[1064];
    StoredResult result;                 // ours
  };
  char engineComment[16024];             // written by GetDllComment
  uint32_t flags;                        // the program's AnalysisFlags
  uint8_t reservedTail[20];
};

static_assert(sizeof(StoredResult) <= 1064, "the stored result must fit the reserved bytes");
static_assert(sizeof(EngineRequest) == 17624, "EngineRequest is 17,624 bytes");
static_assert(offsetof(EngineRequest, mediaPath) == 0, "MediaPath at 0");
static_assert(offsetof(EngineRequest, result) == 512, "the engine's area at 512");
static_assert(offsetof(EngineRequest, engineComment) == 1576, "EngineComment at 1,576");
static_assert(offsetof(EngineRequest, flags) == 17600, "Flags at 17,600");

}  // namespace qrn::dll

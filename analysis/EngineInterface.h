// EngineInterface: what the program shares with the engine library qrn.dll.
// Declares:
//   EngineRequest       the block one run hands to the engine
//   qrn_exports::*      one declaration per export (the pointer types come
//                       from these; nothing defines them)
//   EngineEntryPoints   the looked-up addresses, null where an export is missing
//   EngineVersion       what GetDllVersion returned
//   kReportTextSize     size of the buffer ReFormFull writes into
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kMediaPathUnits = 256;       // MediaPath, terminator included
constexpr size_t kEngineCommentSize = 16024;  // EngineComment's region, in bytes
constexpr size_t kReportTextSize = 1024;      // ReportText, terminator included

// Zeroed by the program; everything but MediaPath, EngineComment and Flags
// belongs to the engine.
struct EngineRequest {
  wchar_t MediaPath[kMediaPathUnits];
  uint8_t reservedAfterPath[1064];
  char EngineComment[kEngineCommentSize];
  uint32_t Flags;
  uint8_t reservedAfterFlags[20];
};
static_assert(sizeof(wchar_t) == 2, "UTF-16 code units");
static_assert(sizeof(EngineRequest) == 17624, "EngineRequest size");
static_assert(offsetof(EngineRequest, MediaPath) == 0, "MediaPath offset");
static_assert(offsetof(EngineRequest, EngineComment) == 1576, "EngineComment offset");
static_assert(offsetof(EngineRequest, Flags) == 17600, "Flags offset");

// The engine's exports: stdcall, every argument a 32-bit pointer. Results the
// program ignores are still declared, as the engine returns them in EAX.
namespace qrn_exports {
int __stdcall Unicode();
int __stdcall GetDllVersion();
int __stdcall SetPath(const wchar_t* programFolder);
int __stdcall Init();
int __stdcall GetInfo(EngineRequest* request);
int __stdcall ReFormFull(EngineRequest* request, char* reportText);
int __stdcall GetDllComment(EngineRequest* request);
int __stdcall InitFree();
int __stdcall GetFileFormat();
}  // namespace qrn_exports

struct EngineEntryPointTable {
  decltype(&qrn_exports::GetDllVersion) GetDllVersion;
  decltype(&qrn_exports::GetDllComment) GetDllComment;
  decltype(&qrn_exports::GetFileFormat) GetFileFormat;
  decltype(&qrn_exports::GetInfo) GetInfo;
  decltype(&qrn_exports::ReFormFull) ReFormFull;
  decltype(&qrn_exports::SetPath) SetPath;
  decltype(&qrn_exports::Init) Init;
  decltype(&qrn_exports::InitFree) InitFree;
  decltype(&qrn_exports::Unicode) Unicode;
};

extern EngineEntryPointTable EngineEntryPoints;
extern int32_t EngineVersion;

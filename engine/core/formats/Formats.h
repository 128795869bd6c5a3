// The container parsers. Each one looks at the source and either returns false
// (not its format: nothing in `info` may be relied on) or fills `info` and
// returns true, possibly with partial results for a truncated or damaged file.
// None throws and none reads beyond the source's windows.
#pragma once

#include <cstdint>

#include "../MediaInfo.h"
#include "../MediaSource.h"

namespace qrn {

bool parseWav(MediaSource& src, uint32_t flags, MediaInfo& info);
bool parseMp3(MediaSource& src, uint32_t flags, MediaInfo& info);
bool parseFlac(MediaSource& src, uint32_t flags, MediaInfo& info);
bool parseWavPack(MediaSource& src, uint32_t flags, MediaInfo& info);
bool parseOgg(MediaSource& src, uint32_t flags, MediaInfo& info);
bool parseAvi(MediaSource& src, uint32_t flags, MediaInfo& info);
bool parseMp4(MediaSource& src, uint32_t flags, MediaInfo& info);
bool parseMpegPs(MediaSource& src, uint32_t flags, MediaInfo& info);
bool parseMpegTs(MediaSource& src, uint32_t flags, MediaInfo& info);
bool parseMatroska(MediaSource& src, uint32_t flags, MediaInfo& info);
bool parseAsf(MediaSource& src, uint32_t flags, MediaInfo& info);
bool parseFlv(MediaSource& src, uint32_t flags, MediaInfo& info);
bool parseAiff(MediaSource& src, uint32_t flags, MediaInfo& info);
bool parseAdts(MediaSource& src, uint32_t flags, MediaInfo& info);
bool parseAc3(MediaSource& src, uint32_t flags, MediaInfo& info);
bool parseDts(MediaSource& src, uint32_t flags, MediaInfo& info);
bool parseCaf(MediaSource& src, uint32_t flags, MediaInfo& info);
bool parseWave64(MediaSource& src, uint32_t flags, MediaInfo& info);
bool parseTta(MediaSource& src, uint32_t flags, MediaInfo& info);
bool parseAu(MediaSource& src, uint32_t flags, MediaInfo& info);
bool parseMxf(MediaSource& src, uint32_t flags, MediaInfo& info);

}  // namespace qrn

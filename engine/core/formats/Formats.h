// Formats: the registry of container parsers. Each parser looks at the
// source and either returns false (not its format: nothing in `info` may be
// relied on) or fills `info` and returns true, possibly with partial results
// for a truncated or damaged file. None throws and none reads beyond the
// source's windows. Beside each parser, in its family folder, is its
// signature test: true when a file's first bytes name its format for
// certain, so that parser is tried first. Adding a format is its two
// declarations here and one entry in kFormats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../MediaInfo.h"
#include "../MediaSource.h"

namespace qrn {

// Tests the first bytes of a file (at most kProbeWindow of them).
using Signature = bool (*)(const uint8_t* head, size_t n);
// A parser that reads no analysis flags, and one that does.
using Parse = bool (*)(MediaSource& src, MediaInfo& info);
using ParseWithFlags = bool (*)(MediaSource& src, uint32_t flags, MediaInfo& info);

// riff/
bool wavSignature(const uint8_t* head, size_t n);
bool parseWav(MediaSource& src, MediaInfo& info);
bool wave64Signature(const uint8_t* head, size_t n);
bool parseWave64(MediaSource& src, MediaInfo& info);
bool aviSignature(const uint8_t* head, size_t n);
bool parseAvi(MediaSource& src, MediaInfo& info);
// aiff/, caf/
bool aiffSignature(const uint8_t* head, size_t n);
bool parseAiff(MediaSource& src, MediaInfo& info);
bool cafSignature(const uint8_t* head, size_t n);
bool parseCaf(MediaSource& src, MediaInfo& info);
// audio/: AU, TTA, WavPack, Monkey's Audio, TAK and Musepack by their
// headers (Musepack's SV4-SV6 by words without a signature, at the very
// start only), the rest by frame syncs.
bool auSignature(const uint8_t* head, size_t n);
bool parseAu(MediaSource& src, MediaInfo& info);
bool ttaSignature(const uint8_t* head, size_t n);
bool parseTta(MediaSource& src, MediaInfo& info);
bool wavPackSignature(const uint8_t* head, size_t n);
bool parseWavPack(MediaSource& src, uint32_t flags, MediaInfo& info);
bool monkeysAudioSignature(const uint8_t* head, size_t n);
bool parseMonkeysAudio(MediaSource& src, MediaInfo& info);
bool takSignature(const uint8_t* head, size_t n);
bool parseTak(MediaSource& src, MediaInfo& info);
bool musepackSignature(const uint8_t* head, size_t n);
bool parseMusepack(MediaSource& src, MediaInfo& info);
bool parseAdts(MediaSource& src, MediaInfo& info);
bool parseAc3(MediaSource& src, MediaInfo& info);
bool parseDts(MediaSource& src, MediaInfo& info);
bool parseMp3(MediaSource& src, MediaInfo& info);
// xiph/
bool flacSignature(const uint8_t* head, size_t n);
bool parseFlac(MediaSource& src, MediaInfo& info);
bool oggSignature(const uint8_t* head, size_t n);
bool parseOgg(MediaSource& src, MediaInfo& info);
// matroska/, asf/, flv/, mp4/, mxf/
bool matroskaSignature(const uint8_t* head, size_t n);
bool parseMatroska(MediaSource& src, MediaInfo& info);
bool asfSignature(const uint8_t* head, size_t n);
bool parseAsf(MediaSource& src, MediaInfo& info);
bool flvSignature(const uint8_t* head, size_t n);
bool parseFlv(MediaSource& src, MediaInfo& info);
bool mxfSignature(const uint8_t* head, size_t n);
bool parseMxf(MediaSource& src, MediaInfo& info);
bool mp4Signature(const uint8_t* head, size_t n);
bool parseMp4(MediaSource& src, MediaInfo& info);
// dv/, dsd/
bool dvSignature(const uint8_t* head, size_t n);
bool parseDv(MediaSource& src, MediaInfo& info);
bool dsfSignature(const uint8_t* head, size_t n);
bool parseDsf(MediaSource& src, MediaInfo& info);
bool dsdiffSignature(const uint8_t* head, size_t n);
bool parseDsdiff(MediaSource& src, MediaInfo& info);
// mpeg/: a transport stream is found by its packet syncs.
bool mpegPsSignature(const uint8_t* head, size_t n);
bool parseMpegPs(MediaSource& src, uint32_t flags, MediaInfo& info);
bool parseMpegTs(MediaSource& src, uint32_t flags, MediaInfo& info);

// One parser and its signature test.
struct FormatEntry {
  constexpr FormatEntry(Signature s, Parse p) : signature(s), parse(p) {}
  constexpr FormatEntry(Signature s, ParseWithFlags p) : signature(s), parseWithFlags(p) {}

  // Runs the parser, with the flags when it reads them.
  bool run(MediaSource& src, uint32_t flags, MediaInfo& info) const {
    return parse ? parse(src, info) : parseWithFlags(src, flags, info);
  }

  Signature signature = nullptr;  // null: no signature is certain (frame syncs, a leading tag)
  Parse parse = nullptr;
  ParseWithFlags parseWithFlags = nullptr;
};

// Every parser, in the order they are tried after the one a file's
// signature names: fixed signatures at the start first; then the MPEG
// streams and the raw audio formats found by their frame syncs, and MPEG
// audio, which may begin after tags and junk. MXF, whose header may follow
// a run-in of up to 64 KiB, comes last so that no other file pays for that
// search.
inline constexpr FormatEntry kFormats[] = {
    {wavSignature, parseWav},         {wave64Signature, parseWave64}, {aviSignature, parseAvi},
    {aiffSignature, parseAiff},       {cafSignature, parseCaf},       {auSignature, parseAu},
    {ttaSignature, parseTta},         {flacSignature, parseFlac},     {wavPackSignature, parseWavPack},
    {monkeysAudioSignature, parseMonkeysAudio},
    {takSignature, parseTak},
    {musepackSignature, parseMusepack},
    {dvSignature, parseDv},
    {dsfSignature, parseDsf},
    {dsdiffSignature, parseDsdiff},
    {oggSignature, parseOgg},         {matroskaSignature, parseMatroska}, {asfSignature, parseAsf},
    {flvSignature, parseFlv},         {mp4Signature, parseMp4},       {nullptr, parseMpegTs},
    {mpegPsSignature, parseMpegPs},   {nullptr, parseAdts},           {nullptr, parseAc3},
    {nullptr, parseDts},              {nullptr, parseMp3},            {mxfSignature, parseMxf},
};

// The search of last resort, run when no parser knows a file: MPEG audio
// frames after junk of any kind (a stream cut inside a frame, zeros, the
// bytes of another file, a broken tag), from the first position where
// several frames follow each other. When its byte bound stops it first, it
// leaves in info.leftOut what it did not search, to be said of the unknown
// file.
bool parseMp3AfterJunk(MediaSource& src, MediaInfo& info);
inline constexpr Parse kLastResort = parseMp3AfterJunk;

}  // namespace qrn

// Id3: ID3v2 tags (versions 2.2 to 2.4, before MP3 and other audio data and
// inside WAV and AIFF chunks) and ID3v1 tags (the last 128 bytes of a file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "../../MediaInfo.h"
#include "../../MediaSource.h"

namespace qrn {

// Size of the ID3v2 tag at data[0..size), header and footer included; 0 when
// there is none.
uint64_t id3v2TagSize(const uint8_t* data, size_t size);

// Reads the ID3v2 tag (versions 2.2 to 2.4) whose header is at offset of
// src into info's tags and cover, by positioned reads: frame headers, the
// frames shown (within kMaxId3v2Read) and the head of each picture,
// stepping over the rest, so a large picture hides nothing after it. The
// tag is read no further than `limit` (the end of the chunk that holds it;
// UINT64_MAX: no bound but its own size). A damaged frame ends the frames
// read; what came before it stays. Returns the tag's size (0 when there is
// none), which may reach past the end of a damaged or cut file.
uint64_t readId3v2At(MediaSource& src, uint64_t offset, MediaInfo& info, uint64_t limit = UINT64_MAX);

// Length of an ID3v1 tag.
constexpr size_t kId3v1Size = 128;

// True when the 128 bytes at data are an ID3v1 tag.
bool isId3v1(const uint8_t* data);

// The ID3v1/1.1 fields as UTF-8 key/value pairs: title, artist, album, date,
// comment, track (version 1.1) and genre (by its index); empty fields are
// left out. Text is Latin-1 unless it is valid UTF-8.
std::vector<std::pair<std::string, std::string>> readId3v1(const uint8_t* data);

}  // namespace qrn

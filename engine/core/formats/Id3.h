// Id3: the ID3v2 header (skipped before MP3 and FLAC data) and ID3v1 tags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "../MediaInfo.h"
#include "../Text.h"

namespace qrn {

// Size of the ID3v2 tag at data[0..size), header and footer included; 0 when
// there is none.
uint64_t id3v2TagSize(const uint8_t* data, size_t size);

// Reads a whole ID3v2 tag (versions 2.2 to 2.4, its header at data[0]) into
// info's tags and cover; n is what is at hand of the tag. A damaged frame is
// skipped and the rest of the tag still read.
void readId3v2(const uint8_t* data, size_t n, MediaInfo& info);

// Length of an ID3v1 tag.
constexpr size_t kId3v1Size = 128;

// True when the 128 bytes at data are an ID3v1 tag.
bool isId3v1(const uint8_t* data);

// The ID3v1 fields as UTF-8 key/value pairs (the tag is Latin-1); empty
// fields are left out.
std::vector<std::pair<std::string, std::string>> readId3v1(const uint8_t* data);

}  // namespace qrn

// TestTagBytes: tags as bytes for test files: an ID3v2 tag with a title,
// an APEv2 tag with one item.
#pragma once

#include <algorithm>
#include <string>

#include "TestBytes.h"

namespace qrn::test {

// ID3v2.4 with one UTF-8 TIT2 frame (titles below 127 bytes), padded to
// `size` bytes when that is more.
inline Bytes id3Title(const std::string& title, size_t size = 0) {
  Bytes frame = text("TIT2") + be(title.size() + 1, 4) + Bytes{0, 0, 3} + text(title);
  size_t body = std::max(frame.size(), size > 10 ? size - 10 : 0);
  Bytes tag = text("ID3") + Bytes{4, 0, 0};
  for (int shift = 21; shift >= 0; shift -= 7) tag.push_back(static_cast<uint8_t>(body >> shift & 0x7F));
  tag = tag + frame;
  tag.resize(10 + body, 0);
  return tag;
}

// An APEv2 tag (header, one text item, footer).
inline Bytes apeTag(const std::string& key, const std::string& value) {
  Bytes item = le32(uint32_t(value.size())) + le32(0) + text(key) + Bytes{0} + text(value);
  auto frame = [&](uint32_t flags) {
    return text("APETAGEX") + le32(2000) + le32(uint32_t(item.size() + 32)) + le32(1) + le32(flags) + Bytes(8, 0);
  };
  return frame(0xA0000000) + item + frame(0x80000000);
}

}  // namespace qrn::test

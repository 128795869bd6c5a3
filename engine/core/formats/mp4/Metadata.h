// Metadata: the movie's tags, cover and chapter list as MP4, M4A and MOV
// carry them: iTunes items (meta/ilst, named by the atom, a freeform name or
// a keys entry), QuickTime text items in udta (©nam...), the movie's name,
// and Nero chapters (chpl). Everything is reached by positioned reads; a
// cover is measured, never read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../../ByteReader.h"
#include "../../MediaInfo.h"
#include "../../MediaSource.h"
#include "BoxWalk.h"

namespace qrn {

struct FoundTag {
  std::string key;           // ours (Tags.h)
  std::string value;         // UTF-8
  bool primary = false;      // the item is the field's own (©cmt), not a stand-in (desc)
};
using TagList = std::vector<FoundTag>;

struct MovieMetadata {
  TagList itunes;        // meta/ilst items: the richest source
  TagList quickTime;     // udta text items and the movie name
  CoverInfo cover;
  uint32_t chapters = 0; // from chpl; 0 = none
};

// A meta box (in moov or moov/udta): its ilst items and cover.
void readMeta(MediaSource& src, const PlacedBox& meta, MovieMetadata& out);

// The movie's udta box: meta, QuickTime text items, name, chpl.
void readUserData(MediaSource& src, const PlacedBox& udta, MovieMetadata& out);

// Adds the tags to info: primary items (iTunes, then QuickTime), then the
// others in the same order; the first value of a field wins.
void addMovieTags(const MovieMetadata& meta, MediaInfo& info);

// The key an item atom (iTunes or QuickTime text) is shown under (empty for
// items that are not shown), and whether the atom is the field's own item
// for one of the report's keys.
FoundTag itemKey(uint32_t atom);

// One ilst item's value as text from the body of its data box (type code,
// locale, value); empty when it is not text. atom: the item's type.
std::string itemText(uint32_t atom, ByteReader data);

// The QuickTime text of a udta item body (16-bit size and language, then the
// text of the first record), decoded to UTF-8; empty when damaged.
std::string internationalText(ByteReader body);

}  // namespace qrn

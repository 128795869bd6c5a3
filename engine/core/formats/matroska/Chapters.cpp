#include "Chapters.h"

#include "Ebml.h"
#include "Ids.h"

namespace qrn {

namespace {

// Editions looked at; files have one or a few.
constexpr int kMaxEditions = 64;

struct Edition {
  bool isDefault = false;
  bool hidden = false;
  uint32_t atoms = 0;
};

Edition readEdition(ByteReader r) {
  Edition edition;
  EbmlElement e;
  while (nextEbmlElement(r, e) && !e.unknownSize) {
    if (e.id == mkv::kEditionFlagDefault) edition.isDefault = ebmlUint(e.body) != 0;
    if (e.id == mkv::kEditionFlagHidden) edition.hidden = ebmlUint(e.body) != 0;
    if (e.id != mkv::kChapterAtom) continue;
    bool hidden = false;
    EbmlElement a;
    ByteReader atom = e.body;
    while (nextEbmlElement(atom, a) && !a.unknownSize)
      if (a.id == mkv::kChapterFlagHidden) hidden = ebmlUint(a.body) != 0;
    if (!hidden) ++edition.atoms;
  }
  return edition;
}

}  // namespace

uint32_t countChapters(ByteReader chaptersBody) {
  EbmlElement e;
  bool haveFirst = false;
  Edition first;
  for (int i = 0; i < kMaxEditions && nextEbmlElement(chaptersBody, e) && !e.unknownSize; ++i) {
    if (e.id != mkv::kEditionEntry) continue;
    Edition edition = readEdition(e.body);
    if (edition.isDefault) return edition.atoms;
    if (!haveFirst && !edition.hidden) {
      first = edition;
      haveFirst = true;
    }
  }
  return first.atoms;
}

}  // namespace qrn

/*
 * Turns a 16-bit MP4 or QuickTime language code into an ISO 639-2 code. Codes below
 * kFirstPackedLanguage index two Macintosh tables (0-94 and 128-138). Other codes are unpacked as
 * three 5-bit letters and passed through iso639FromTag.
 */
#include "LanguageCode.h"

#include <iterator>

#include "../tags/Language.h"

namespace qrn {

namespace {

// Tested before unpacking; each of its three letters would be 31, outside 1..26.
constexpr uint16_t kNoLanguage = 0x7FFF;

// Macintosh language codes 0-94 (QuickTime's classic text tracks and user
// data), by code; empty where no language is assigned.
constexpr const char* kMacLanguages[] = {
    "eng", "fra", "ger", "ita", "dut", "swe", "spa", "dan", "por", "nor",  //  0
    "heb", "jpn", "ara", "fin", "gre", "ice", "mlt", "tur", "hrv", "chi",  // 10
    "urd", "hin", "tha", "kor", "lit", "pol", "hun", "est", "lav", "smi",  // 20
    "fao", "per", "rus", "chi", "",    "gle", "alb", "ron", "ces", "slk",  // 30
    "slv", "yid", "srp", "mac", "bul", "ukr", "bel", "uzb", "kaz", "aze",  // 40
    "aze", "arm", "geo", "mol", "kir", "tgk", "tuk", "mon", "",    "pus",  // 50
    "kur", "kas", "snd", "tib", "nep", "san", "mar", "ben", "asm", "guj",  // 60
    "pan", "ori", "mal", "kan", "tam", "tel", "sin", "bur", "khm", "lao",  // 70
    "vie", "ind", "tgl", "may", "may", "amh", "tir", "orm", "som", "swa",  // 80
    "kin", "run", "nya", "mlg", "epo",                                     // 90
};
// Codes 128-138.
constexpr uint16_t kMacSecondBlock = 128;
constexpr const char* kMacLanguages128[] = {
    "wel", "baq", "cat", "lat", "que", "grn", "aym", "tat", "uig", "dzo", "jav",
};

}  // namespace

std::string languageCode(uint16_t code) {
  if (code < kFirstPackedLanguage) {
    if (code < std::size(kMacLanguages)) return kMacLanguages[code];
    // Codes 95-127 and 139 up to 0x3FF name nothing and return empty. Example: 130 is index 2 of
    // the second block, "cat".
    if (code >= kMacSecondBlock && size_t(code - kMacSecondBlock) < std::size(kMacLanguages128))
      return kMacLanguages128[code - kMacSecondBlock];
    return "";
  }
  if (code == kNoLanguage) return "";
  std::string s;
  // Letters come high to low, at shifts 10, 5, 0. Example: 0x15C7 gives 5, 14, 7, so "eng".
  for (int shift = 10; shift >= 0; shift -= 5) {
    unsigned letter = (code >> shift) & 0x1F;
    // Each letter is stored as its offset from 0x60: 1..26 for a..z.
    if (letter < 1 || letter > 26) return "";
    s += static_cast<char>(0x60 + letter);
  }
  return iso639FromTag(s);
}

}  // namespace qrn

// LanguageCode: the 16-bit language codes of MP4 and QuickTime (mdhd, and the
// international text records of user data) as ISO 639-2 codes.
#pragma once

#include <cstdint>
#include <string>

namespace qrn {

// Codes below this are Macintosh language codes; from it on, three letters
// packed in 5 bits each.
constexpr uint16_t kFirstPackedLanguage = 0x400;

// The code as ISO 639-2 ("jpn"); empty for "und", for 0x7FFF (no language)
// and codes that name no language.
std::string languageCode(uint16_t code);

}  // namespace qrn

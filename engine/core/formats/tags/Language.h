// Language: language codes as the report shows them (ISO 639-2, as
// Matroska, MP4 and most tools write them).
#pragma once

#include <string>
#include <string_view>

namespace qrn {

// The ISO 639-2 code of a language tag: a three-letter code as it is (in
// lower case), a two-letter ISO 639-1 code as its bibliographic ISO 639-2
// code ("ja" -> "jpn", "de" -> "ger"), an IETF BCP 47 tag by its primary
// subtag ("pt-BR" -> "por"). Empty for "und" and for anything else.
std::string iso639FromTag(std::string_view tag);

}  // namespace qrn

// LanguageTag: the ISO 639-2 code for an RFC 1766 / BCP 47 language tag as
// ASF's language list stores them ("en-us" gives "eng").
#pragma once

#include <string>
#include <string_view>

namespace qrn::asf {

// The bibliographic ISO 639-2 code of the tag's primary language; empty for
// "und", an empty tag or a two-letter code not in the table.
std::string iso639FromLanguageTag(std::string_view tag);

}  // namespace qrn::asf

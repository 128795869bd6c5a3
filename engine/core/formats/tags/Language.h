// Language: the one table of languages every container's language codes
// are read through (ISO 639-2 bibliographic codes, ISO 639-1 codes, English
// names), giving the ISO 639-2 codes the report shows.
#pragma once

#include <string>
#include <string_view>

namespace qrn {

// The ISO 639-2 code of a language tag, in lower case: a three-letter code
// as the file writes it (bibliographic "ger" or terminology "deu", as
// ffprobe shows it); a two-letter ISO 639-1 code or an English name as its
// bibliographic code ("ja" and "Japanese" give "jpn", "de" gives "ger"); an
// IETF BCP 47 or RFC 1766 tag by its primary subtag ("pt-BR" gives "por").
// Empty for "und" and for anything else.
std::string iso639FromTag(std::string_view tag);

}  // namespace qrn

// The one language table: what every container's language codes, tags and
// names become in the report.
#include <gtest/gtest.h>

#include "core/formats/tags/Language.h"

namespace qrn {
namespace {

TEST(Language, TagsAsIso639Codes) {
  const struct {
    const char* tag;
    const char* want;
  } cases[] = {
      // Three letters as the file writes them, bibliographic or terminology.
      {"jpn", "jpn"}, {"FRE", "fre"}, {"deu", "deu"}, {"fin", "fin"}, {"und", ""},
      // ISO 639-1 codes as bibliographic codes, whichever container has them.
      {"ja", "jpn"}, {"de", "ger"}, {"zh", "chi"}, {"EN", "eng"}, {"bo", "tib"}, {"ee", "ewe"},
      // BCP 47 and RFC 1766 tags (ASF, Matroska LanguageIETF, MP4 elng) by
      // their primary subtag.
      {"pt-BR", "por"}, {"en_US", "eng"}, {"en-us", "eng"}, {"de-DE", "ger"}, {"zh-cn", "chi"},
      {"sr-Latn-RS", "srp"}, {"x-private", ""},
      // English names (Vorbis LANGUAGE comments hold them as often as codes).
      {"English", "eng"}, {"japanese", "jpn"}, {"Norwegian Bokmal", "nob"}, {"Klingon", ""},
      // Not a language.
      {"e1", ""}, {"x1", ""}, {"", ""}, {"qq", ""}, {"e", ""}, {"en\x01", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(iso639FromTag(c.tag), c.want) << c.tag;
}

}  // namespace
}  // namespace qrn

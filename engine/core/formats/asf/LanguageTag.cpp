#include "LanguageTag.h"

#include <cctype>

namespace qrn::asf {

namespace {

struct Code {
  const char* two;    // ISO 639-1
  const char* three;  // ISO 639-2, bibliographic form
};

constexpr Code kCodes[] = {
    {"af", "afr"}, {"ar", "ara"}, {"bg", "bul"}, {"bn", "ben"}, {"ca", "cat"}, {"cs", "cze"},
    {"cy", "wel"}, {"da", "dan"}, {"de", "ger"}, {"el", "gre"}, {"en", "eng"}, {"eo", "epo"},
    {"es", "spa"}, {"et", "est"}, {"eu", "baq"}, {"fa", "per"}, {"fi", "fin"}, {"fr", "fre"},
    {"ga", "gle"}, {"gl", "glg"}, {"he", "heb"}, {"hi", "hin"}, {"hr", "hrv"}, {"hu", "hun"},
    {"hy", "arm"}, {"id", "ind"}, {"is", "ice"}, {"it", "ita"}, {"ja", "jpn"}, {"ka", "geo"},
    {"kk", "kaz"}, {"ko", "kor"}, {"la", "lat"}, {"lt", "lit"}, {"lv", "lav"}, {"mk", "mac"},
    {"ms", "may"}, {"mt", "mlt"}, {"nb", "nob"}, {"nl", "dut"}, {"nn", "nno"}, {"no", "nor"},
    {"pl", "pol"}, {"pt", "por"}, {"ro", "rum"}, {"ru", "rus"}, {"sk", "slo"}, {"sl", "slv"},
    {"sq", "alb"}, {"sr", "srp"}, {"sv", "swe"}, {"sw", "swa"}, {"ta", "tam"}, {"th", "tha"},
    {"tr", "tur"}, {"uk", "ukr"}, {"ur", "urd"}, {"vi", "vie"}, {"zh", "chi"},
};

}  // namespace

std::string iso639FromLanguageTag(std::string_view tag) {
  std::string primary;
  for (char c : tag) {
    if (c == '-' || c == '_') break;
    // Anything but letters is no language code.
    if (!std::isalpha(static_cast<unsigned char>(c))) return "";
    primary += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (primary.size() == 3) return primary == "und" ? "" : primary;
  if (primary.size() == 2)
    for (const auto& code : kCodes)
      if (primary == code.two) return code.three;
  return "";
}

}  // namespace qrn::asf

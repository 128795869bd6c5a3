/*
 * Maps the language tags containers write to lower-case ISO 639-2 codes through one table that
 * pairs each bibliographic code with its ISO 639-1 code and English name. iso639FromTag first
 * tries the whole tag as an English name through byName. Failing that, it takes the primary
 * subtag: three letters pass through as written, two letters are looked up by byTwoLetterCode, and
 * anything else gives an empty string. Both lookups scan the table linearly.
 */
#include "Language.h"

#include <cctype>

#include "TextDecoding.h"

namespace qrn {

namespace {

// One table row; each array has room for its letters plus the terminating zero, so code and
// twoLetter convert straight to std::string.
struct Language {
  char code[4];       // ISO 639-2, bibliographic form: the code the report shows
  char twoLetter[3];  // ISO 639-1
  const char* name;   // in English, ASCII
};

// The languages that have an ISO 639-1 code.
constexpr Language kLanguages[] = {
    {"aar", "aa", "Afar"}, {"abk", "ab", "Abkhazian"}, {"ave", "ae", "Avestan"}, {"afr", "af", "Afrikaans"},
    {"aka", "ak", "Akan"}, {"amh", "am", "Amharic"}, {"arg", "an", "Aragonese"}, {"ara", "ar", "Arabic"},
    {"asm", "as", "Assamese"}, {"ava", "av", "Avaric"}, {"aym", "ay", "Aymara"}, {"aze", "az", "Azerbaijani"},
    {"bak", "ba", "Bashkir"}, {"bel", "be", "Belarusian"}, {"bul", "bg", "Bulgarian"}, {"bih", "bh", "Bihari"},
    {"bis", "bi", "Bislama"}, {"bam", "bm", "Bambara"}, {"ben", "bn", "Bengali"}, {"tib", "bo", "Tibetan"},
    {"bre", "br", "Breton"}, {"bos", "bs", "Bosnian"}, {"cat", "ca", "Catalan"}, {"che", "ce", "Chechen"},
    {"cha", "ch", "Chamorro"}, {"cos", "co", "Corsican"}, {"cre", "cr", "Cree"}, {"cze", "cs", "Czech"},
    {"chu", "cu", "Church Slavic"}, {"chv", "cv", "Chuvash"}, {"wel", "cy", "Welsh"}, {"dan", "da", "Danish"},
    {"ger", "de", "German"}, {"div", "dv", "Divehi"}, {"dzo", "dz", "Dzongkha"}, {"ewe", "ee", "Ewe"},
    {"gre", "el", "Greek"}, {"eng", "en", "English"}, {"epo", "eo", "Esperanto"}, {"spa", "es", "Spanish"},
    {"est", "et", "Estonian"}, {"baq", "eu", "Basque"}, {"per", "fa", "Persian"}, {"ful", "ff", "Fulah"},
    {"fin", "fi", "Finnish"}, {"fij", "fj", "Fijian"}, {"fao", "fo", "Faroese"}, {"fre", "fr", "French"},
    {"fry", "fy", "Western Frisian"}, {"gle", "ga", "Irish"}, {"gla", "gd", "Scottish Gaelic"},
    {"glg", "gl", "Galician"}, {"grn", "gn", "Guarani"}, {"guj", "gu", "Gujarati"}, {"glv", "gv", "Manx"},
    {"hau", "ha", "Hausa"}, {"heb", "he", "Hebrew"}, {"hin", "hi", "Hindi"}, {"hmo", "ho", "Hiri Motu"},
    {"hrv", "hr", "Croatian"}, {"hat", "ht", "Haitian"}, {"hun", "hu", "Hungarian"}, {"arm", "hy", "Armenian"},
    {"her", "hz", "Herero"}, {"ina", "ia", "Interlingua"}, {"ind", "id", "Indonesian"},
    {"ile", "ie", "Interlingue"}, {"ibo", "ig", "Igbo"}, {"iii", "ii", "Sichuan Yi"}, {"ipk", "ik", "Inupiaq"},
    {"ido", "io", "Ido"}, {"ice", "is", "Icelandic"}, {"ita", "it", "Italian"}, {"iku", "iu", "Inuktitut"},
    {"jpn", "ja", "Japanese"}, {"jav", "jv", "Javanese"}, {"geo", "ka", "Georgian"}, {"kon", "kg", "Kongo"},
    {"kik", "ki", "Kikuyu"}, {"kua", "kj", "Kuanyama"}, {"kaz", "kk", "Kazakh"}, {"kal", "kl", "Kalaallisut"},
    {"khm", "km", "Khmer"}, {"kan", "kn", "Kannada"}, {"kor", "ko", "Korean"}, {"kau", "kr", "Kanuri"},
    {"kas", "ks", "Kashmiri"}, {"kur", "ku", "Kurdish"}, {"kom", "kv", "Komi"}, {"cor", "kw", "Cornish"},
    {"kir", "ky", "Kyrgyz"}, {"lat", "la", "Latin"}, {"ltz", "lb", "Luxembourgish"}, {"lug", "lg", "Ganda"},
    {"lim", "li", "Limburgish"}, {"lin", "ln", "Lingala"}, {"lao", "lo", "Lao"}, {"lit", "lt", "Lithuanian"},
    {"lub", "lu", "Luba-Katanga"}, {"lav", "lv", "Latvian"}, {"mlg", "mg", "Malagasy"},
    {"mah", "mh", "Marshallese"}, {"mao", "mi", "Maori"}, {"mac", "mk", "Macedonian"},
    {"mal", "ml", "Malayalam"}, {"mon", "mn", "Mongolian"}, {"mar", "mr", "Marathi"}, {"may", "ms", "Malay"},
    {"mlt", "mt", "Maltese"}, {"bur", "my", "Burmese"}, {"nau", "na", "Nauru"},
    {"nob", "nb", "Norwegian Bokmal"}, {"nde", "nd", "North Ndebele"}, {"nep", "ne", "Nepali"},
    {"ndo", "ng", "Ndonga"}, {"dut", "nl", "Dutch"}, {"nno", "nn", "Norwegian Nynorsk"},
    {"nor", "no", "Norwegian"}, {"nbl", "nr", "South Ndebele"}, {"nav", "nv", "Navajo"},
    {"nya", "ny", "Chichewa"}, {"oci", "oc", "Occitan"}, {"oji", "oj", "Ojibwa"}, {"orm", "om", "Oromo"},
    {"ori", "or", "Oriya"}, {"oss", "os", "Ossetian"}, {"pan", "pa", "Punjabi"}, {"pli", "pi", "Pali"},
    {"pol", "pl", "Polish"}, {"pus", "ps", "Pashto"}, {"por", "pt", "Portuguese"}, {"que", "qu", "Quechua"},
    {"roh", "rm", "Romansh"}, {"run", "rn", "Rundi"}, {"rum", "ro", "Romanian"}, {"rus", "ru", "Russian"},
    {"kin", "rw", "Kinyarwanda"}, {"san", "sa", "Sanskrit"}, {"srd", "sc", "Sardinian"},
    {"snd", "sd", "Sindhi"}, {"sme", "se", "Northern Sami"}, {"sag", "sg", "Sango"}, {"sin", "si", "Sinhala"},
    {"slo", "sk", "Slovak"}, {"slv", "sl", "Slovenian"}, {"smo", "sm", "Samoan"}, {"sna", "sn", "Shona"},
    {"som", "so", "Somali"}, {"alb", "sq", "Albanian"}, {"srp", "sr", "Serbian"}, {"ssw", "ss", "Swati"},
    {"sot", "st", "Southern Sotho"}, {"sun", "su", "Sundanese"}, {"swe", "sv", "Swedish"},
    {"swa", "sw", "Swahili"}, {"tam", "ta", "Tamil"}, {"tel", "te", "Telugu"}, {"tgk", "tg", "Tajik"},
    {"tha", "th", "Thai"}, {"tir", "ti", "Tigrinya"}, {"tuk", "tk", "Turkmen"}, {"tgl", "tl", "Tagalog"},
    {"tsn", "tn", "Tswana"}, {"ton", "to", "Tonga"}, {"tur", "tr", "Turkish"}, {"tso", "ts", "Tsonga"},
    {"tat", "tt", "Tatar"}, {"twi", "tw", "Twi"}, {"tah", "ty", "Tahitian"}, {"uig", "ug", "Uyghur"},
    {"ukr", "uk", "Ukrainian"}, {"urd", "ur", "Urdu"}, {"uzb", "uz", "Uzbek"}, {"ven", "ve", "Venda"},
    {"vie", "vi", "Vietnamese"}, {"vol", "vo", "Volapuk"}, {"wln", "wa", "Walloon"}, {"wol", "wo", "Wolof"},
    {"xho", "xh", "Xhosa"}, {"yid", "yi", "Yiddish"}, {"yor", "yo", "Yoruba"}, {"zha", "za", "Zhuang"},
    {"chi", "zh", "Chinese"}, {"zul", "zu", "Zulu"},
};

// Names no longer than a code are the code itself ("Ewe", "Lao").
constexpr size_t kLongestCode = 3;

// Linear scan with an exact, case-sensitive match, so the caller must pass the code in lower case;
// an unknown code such as "xx" gives nullptr, which iso639FromTag turns into an empty result.
const Language* byTwoLetterCode(const std::string& code) {
  for (const Language& l : kLanguages)
    if (code == l.twoLetter) return &l;
  return nullptr;
}

// Matches the whole tag against the English names without regard to ASCII case, so "japanese" and
// "JAPANESE" both find the "jpn" row. Tags of up to three characters are never taken as names,
// which leaves "ewe" or "LAO" to the code path, where they are lowered to the same codes.
const Language* byName(std::string_view tag) {
  if (tag.size() <= kLongestCode) return nullptr;
  for (const Language& l : kLanguages)
    if (equalsIgnoringCase(tag, l.name)) return &l;
  return nullptr;
}

}  // namespace

std::string iso639FromTag(std::string_view tag) {
  // The name lookup has to come before the subtag split because some names would not survive it:
  // "Luba-Katanga" would be cut to "Luba" and "Church Slavic" rejected for its space, and both
  // would end empty.
  if (const Language* l = byName(tag)) return l->code;
  // The primary subtag: what comes before the first '-' (or '_', as some
  // tools write locales).
  std::string_view primary = tag.substr(0, tag.find_first_of("-_"));
  // primary is the whole tag when it has no '-' or '_' (find_first_of gives npos). An empty tag
  // leaves code empty, which matches no length below and gives "".
  std::string code;
  for (char c : primary) {
    // Any character that is not a letter, such as the digit in "e1" or a space, makes the whole
    // tag unusable rather than being skipped.
    if (!std::isalpha(static_cast<unsigned char>(c))) return "";
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // Three letters are taken as an ISO 639-2 code without a table check, so a terminology code like
  // "deu" comes back unchanged and "ENG-us" gives "eng"; the undetermined code is reported as no
  // language.
  if (code.size() == 3) return code == "und" ? "" : code;
  // Only two letters go through the table: "de_DE" gives "de" and then "ger". One letter
  // ("x-klingon"), or four or more letters, give an empty string.
  const Language* l = code.size() == 2 ? byTwoLetterCode(code) : nullptr;
  return l ? l->code : "";
}

}  // namespace qrn

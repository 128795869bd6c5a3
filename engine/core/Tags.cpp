#include "Tags.h"

#include <cstring>
#include <iterator>

#include "Text.h"

namespace qrn {

namespace {

struct Synonym {
  const char* from;  // lower case
  const char* to;    // a key of kTagOrder, a total, or "" (never shown)
};

// Names that containers use for the same thing. Keys not listed keep their
// own (lower-case) name.
constexpr Synonym kSynonyms[] = {
    // Title.
    {"tit2", "title"}, {"tt2", "title"}, {"inam", "title"}, {"\xc2\xa9nam", "title"}, {"name", "title"},
    // Artist.
    {"tpe1", "artist"}, {"tp1", "artist"}, {"iart", "artist"}, {"\xc2\xa9" "art", "artist"},
    {"author", "artist"}, {"wm/author", "artist"},
    // Album artist.
    {"albumartist", "album_artist"}, {"album artist", "album_artist"}, {"tpe2", "album_artist"},
    {"tp2", "album_artist"}, {"aart", "album_artist"}, {"wm/albumartist", "album_artist"},
    // Album.
    {"talb", "album"}, {"tal", "album"}, {"iprd", "album"}, {"\xc2\xa9" "alb", "album"},
    {"wm/albumtitle", "album"},
    // Track and its total.
    {"tracknumber", "track"}, {"trck", "track"}, {"trk", "track"}, {"itrk", "track"}, {"iprt", "track"},
    {"trkn", "track"}, {"part_number", "track"}, {"wm/tracknumber", "track"},
    {"totaltracks", "tracktotal"}, {"total_parts", "tracktotal"},
    // Disc and its total.
    {"discnumber", "disc"}, {"tpos", "disc"}, {"tpa", "disc"}, {"disk", "disc"},
    {"wm/partofset", "disc"}, {"totaldiscs", "disctotal"},
    // Date.
    {"year", "date"}, {"tyer", "date"}, {"tye", "date"}, {"tdrc", "date"}, {"icrd", "date"},
    {"\xc2\xa9" "day", "date"}, {"date_released", "date"}, {"date_recorded", "date"}, {"wm/year", "date"},
    // Genre.
    {"tcon", "genre"}, {"tco", "genre"}, {"ignr", "genre"}, {"\xc2\xa9gen", "genre"}, {"gnre", "genre"},
    {"wm/genre", "genre"},
    // Composer.
    {"tcom", "composer"}, {"tcm", "composer"}, {"\xc2\xa9wrt", "composer"}, {"wm/composer", "composer"},
    // Comment.
    {"comm", "comment"}, {"com", "comment"}, {"icmt", "comment"}, {"\xc2\xa9" "cmt", "comment"},
    {"description", "comment"},
    // Technical: never shown.
    {"encoder", ""}, {"encoded_by", ""}, {"encoding", ""}, {"isft", ""}, {"tsse", ""}, {"tss", ""},
    {"tenc", ""}, {"ten", ""}, {"\xc2\xa9too", ""}, {"handler", ""}, {"handler_name", ""},
    {"creation_time", ""}, {"major_brand", ""}, {"minor_version", ""}, {"compatible_brands", ""},
    {"vendor", ""}, {"vendor_id", ""}, {"duration", ""}, {"encoder_options", ""}, {"wm/encodingsettings", ""},
    {"wmfsdkversion", ""}, {"wmfsdkneeded", ""}, {"isvbr", ""}, {"itunsmpb", ""}, {"itunnorm", ""},
};

const std::string* findTag(const MediaInfo& info, const std::string& key) {
  for (const auto& [k, v] : info.tags)
    if (k == key) return &v;
  return nullptr;
}

// "3" with total "12" gives "3/12"; a number that already has its total
// keeps it.
std::string withTotal(const std::string& number, const std::string* total) {
  if (!total || number.find('/') != std::string::npos) return number;
  return number + "/" + *total;
}

// The ID3v1 genres and Winamp's extensions, by index.
constexpr const char* kId3Genres[] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop",
    "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game",
    "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative",
    "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial",
    "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40",
    "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave", "Psychadelic", "Rave",
    "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical",
    "Rock & Roll", "Hard Rock", "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin",
    "Revival", "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock",
    "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech",
    "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire",
    "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle",
    "Duet", "Punk Rock", "Drum Solo", "A capella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass",
    "Club-House", "Hardcore", "Terror", "Indie", "BritPop", "Afro-Punk", "Polsk Punk", "Beat",
    "Christian Gangsta Rap", "Heavy Metal", "Black Metal", "Crossover", "Contemporary Christian",
    "Christian Rock", "Merengue", "Salsa", "Thrash Metal", "Anime", "JPop", "Synthpop", "Abstract", "Art Rock",
    "Baroque", "Bhangra", "Big Beat", "Breakbeat", "Chillout", "Downtempo", "Dub", "EBM", "Eclectic", "Electro",
    "Electroclash", "Emo", "Experimental", "Garage", "Global", "IDM", "Illbient", "Industro-Goth", "Jam Band",
    "Krautrock", "Leftfield", "Lounge", "Math Rock", "New Romantic", "Nu-Breakz", "Post-Punk", "Post-Rock",
    "Psytrance", "Shoegaze", "Space Rock", "Trop Rock", "World Music", "Neoclassical", "Audiobook",
    "Audio Theatre", "Neue Deutsche Welle", "Podcast", "Indie Rock", "G-Funk", "Dubstep", "Garage Rock",
    "Psybient",
};

}  // namespace

bool isReportKey(const std::string& key) {
  for (const char* k : kTagOrder)
    if (key == k) return true;
  return key == kTagTrackTotal || key == kTagDiscTotal;
}

std::string canonicalTagKey(std::string_view key) {
  std::string lower = lowerAscii(key);
  for (const auto& s : kSynonyms)
    if (lower == s.from) return s.to;
  // Muxer statistics (mkvmerge) and the like.
  if (lower.rfind("_statistics", 0) == 0 || lower == "bps" || lower == "number_of_frames" ||
      lower == "number_of_bytes")
    return "";
  return lower;
}

void addTag(MediaInfo& info, std::string_view key, std::string_view value) {
  std::string name = canonicalTagKey(key);
  if (name.empty()) return;
  size_t n = value.size();
  while (n > 0 && (value[n - 1] == '\0' || value[n - 1] == ' ')) --n;
  if (n == 0 || findTag(info, name)) return;
  info.tags.emplace_back(name, std::string(value.substr(0, n)));
}

std::vector<std::pair<std::string, std::string>> reportTags(const MediaInfo& info) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const char* key : kTagOrder) {
    const std::string* value = findTag(info, key);
    if (!value) continue;
    std::string label = key;
    if (label == "album_artist") label = "album artist";
    std::string text = *value;
    if (label == "track") text = withTotal(text, findTag(info, kTagTrackTotal));
    if (label == "disc") text = withTotal(text, findTag(info, kTagDiscTotal));
    out.emplace_back(label, text);
  }
  for (const auto& [key, value] : info.tags)
    if (!isReportKey(key)) out.emplace_back(key, value);
  return out;
}

const char* id3GenreName(unsigned index) {
  return index < std::size(kId3Genres) ? kId3Genres[index] : nullptr;
}

const char* imageTypeOf(const uint8_t* data, size_t n) {
  if (n >= 3 && std::memcmp(data, "\xFF\xD8\xFF", 3) == 0) return "JPEG";
  if (n >= 8 && std::memcmp(data, "\x89PNG\r\n\x1A\n", 8) == 0) return "PNG";
  if (n >= 4 && std::memcmp(data, "GIF8", 4) == 0) return "GIF";
  if (n >= 2 && std::memcmp(data, "BM", 2) == 0) return "BMP";
  if (n >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) return "WebP";
  return "image";
}

}  // namespace qrn

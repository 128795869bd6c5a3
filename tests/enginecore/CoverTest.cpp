// The one cover rule every picture-carrying format goes through, and what
// kind of image a picture is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/formats/tags/Cover.h"

namespace qrn {
namespace {

TEST(ImageTypeOf, BySignature) {
  const struct {
    std::string bytes;
    const char* want;
  } cases[] = {
      {"\xFF\xD8\xFF\xE0", "JPEG"}, {"\x89PNG\r\n\x1A\n", "PNG"}, {"GIF89a", "GIF"}, {"BM\x10\x00", "BMP"},
      {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "WebP"}, {"\xFF\xD8", "image"}, {"", "image"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(imageTypeOf(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.want);
}

TEST(PictureType, SignatureFirstThenDeclaredType) {
  const struct {
    std::string bytes;
    const char* mime;
    const char* want;
  } cases[] = {
      {"\x89PNG\r\n\x1A\n", "image/jpeg", "PNG"}, {"", "image/JPEG", "JPEG"}, {"", "JPG", "JPEG"},
      {"", "image/webp", "WebP"}, {"", "image/tiff", "image"}, {"", "", "image"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(pictureType(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), c.mime), c.want)
        << c.mime;
}

TEST(OfferCover, FirstFrontCoverElseFirstPicture) {
  const struct {
    const char* name;
    std::vector<CoverInfo> offered;  // in the order of their sources
    size_t want;                     // index of the cover among them
  } cases[] = {
      {"the first picture", {{"PNG", 1, false}, {"JPEG", 2, false}}, 0},
      {"a front cover after another picture", {{"PNG", 1, false}, {"JPEG", 2, true}}, 1},
      {"the first front cover", {{"PNG", 1, true}, {"JPEG", 2, true}}, 0},
      {"a front cover before other pictures", {{"PNG", 1, true}, {"JPEG", 2, false}}, 0},
      {"the first front cover among others", {{"GIF", 1, false}, {"PNG", 2, true}, {"JPEG", 3, true}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CoverInfo cover;
    for (const CoverInfo& picture : c.offered) offerCover(cover, picture);
    EXPECT_EQ(cover.type, c.offered[c.want].type);
    EXPECT_EQ(cover.bytes, c.offered[c.want].bytes);
    // A reader may stop looking once a front cover is chosen.
    EXPECT_EQ(coverWanted(cover, true), !cover.front);
  }
}

}  // namespace
}  // namespace qrn

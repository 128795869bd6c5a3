/*
 * Decides what kind of image a picture is, by its leading bytes first and only then by the MIME
 * type or ID3v2.2 format its tag declares, and hands pictures to coverWanted's rule through
 * offerCover.
 */
#include "Cover.h"

#include <cstring>

#include "TextDecoding.h"

namespace qrn {

namespace {

// Returned as a pointer and compared by address in pictureType, so every unknown result must be
// this same pointer, never an equal string elsewhere.
constexpr const char* kUnknownImage = "image";

struct MimeType {
  const char* mime;
  const char* type;
};

// MIME types, and the three-letter formats of ID3v2.2 pictures.
constexpr MimeType kMimeTypes[] = {
    {"image/jpeg", "JPEG"}, {"image/jpg", "JPEG"}, {"jpg", "JPEG"}, {"image/png", "PNG"}, {"png", "PNG"},
    {"image/gif", "GIF"},   {"gif", "GIF"},        {"image/bmp", "BMP"}, {"bmp", "BMP"}, {"image/webp", "WebP"},
};

}  // namespace

const char* imageTypeOf(const uint8_t* data, size_t n) {
  if (n >= 3 && std::memcmp(data, "\xFF\xD8\xFF", 3) == 0) return "JPEG";
  if (n >= 8 && std::memcmp(data, "\x89PNG\r\n\x1A\n", 8) == 0) return "PNG";
  if (n >= 4 && std::memcmp(data, "GIF8", 4) == 0) return "GIF";
  if (n >= 2 && std::memcmp(data, "BM", 2) == 0) return "BMP";
  if (n >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) return "WebP";
  return kUnknownImage;
}

const char* pictureType(const uint8_t* data, size_t n, std::string_view mime) {
  const char* type = imageTypeOf(data, n);
  if (type != kUnknownImage) return type;
  // Compared ignoring case, so ID3v2.2's "JPG" matches the "jpg" entry.
  for (const MimeType& m : kMimeTypes)
    if (equalsIgnoringCase(mime, m.mime)) return m.type;
  return kUnknownImage;
}

void offerCover(CoverInfo& cover, const CoverInfo& picture) {
  if (coverWanted(cover, picture.front)) cover = picture;
}

}  // namespace qrn

// TestTags: looking up the tags an analysis found.
#pragma once

#include <string>

#include "core/MediaInfo.h"

namespace qrn::test {

// The value under key, or "" when there is none.
inline std::string tagOf(const MediaInfo& info, const std::string& key) {
  for (const auto& [k, v] : info.tags)
    if (k == key) return v;
  return "";
}

// True when the tags hold key with this value.
inline bool hasTag(const MediaInfo& info, const std::string& key, const std::string& value) {
  for (const auto& [k, v] : info.tags)
    if (k == key && v == value) return true;
  return false;
}

}  // namespace qrn::test

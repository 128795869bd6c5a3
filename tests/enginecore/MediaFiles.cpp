#include "MediaFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qrn::test {

std::string mediaDir() { return QRN_MEDIA_DIR; }

std::vector<std::string> mediaFixtures() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(mediaDir())) {
    std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || ext == ".ffprobe" || ext == ".delay" || ext == ".sh") continue;
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string fixtureTestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name;
  for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

}  // namespace qrn::test

// Helpers for the core tests: the fixture folder and file loading.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qrn::test {

// Absolute path of tests/media.
std::string mediaDir();
// The media fixtures (not the .ffprobe/.delay/.sh files beside them), sorted.
std::vector<std::string> mediaFixtures();
// The whole file; empty when it cannot be read.
std::vector<uint8_t> readFile(const std::string& path);
// A fixture's name as a test name: anything but letters and digits becomes "_".
std::string fixtureTestName(const ::testing::TestParamInfo<std::string>& info);

}  // namespace qrn::test

// libFuzzer target: any bytes, any flags, through the whole analysis and the
// text formatting. The last input byte picks the flags so that every flag
// path gets explored.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Analyze.h"
#include "core/Formatter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t flags = size ? data[size - 1] & 0x0F : 0;
  qrn::MemoryFile file(data, size);
  qrn::MediaInfo info = qrn::analyzeMedia(file, flags);
  std::string text = qrn::fitLines(qrn::formatLines(info), [](const std::string& s) { return s; });
  if (text.size() > qrn::kTextBudget) __builtin_trap();
  return 0;
}

// libFuzzer target: any bytes, any flags, through the whole analysis and the
// text formatting. The last input byte picks the flags so that every flag
// path gets explored; its bit 4 makes the input a file of gigabytes (its
// first half at the start, its second half at the end, zeros between), so
// that positioned reads far into a file and the read caps are explored too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/Analyze.h"
#include "core/Formatter.h"

namespace {

constexpr uint64_t kSplicedSize = uint64_t(5) << 30;
constexpr uint8_t kSplicedBit = 0x10;

class SplicedFile : public qrn::FileAccess {
 public:
  SplicedFile(const uint8_t* data, size_t size) : data_(data), front_(size / 2), back_(size - size / 2) {}
  uint64_t size() const override { return kSplicedSize; }
  size_t readAt(uint64_t offset, void* dst, size_t n) override {
    if (offset >= kSplicedSize) return 0;
    size_t take = static_cast<size_t>(std::min<uint64_t>(n, kSplicedSize - offset));
    auto* out = static_cast<uint8_t*>(dst);
    uint64_t backStart = kSplicedSize - back_;
    std::memset(out, 0, take);
    // The front part, then the back part, each where the range meets it.
    if (offset < front_) {
      size_t n1 = static_cast<size_t>(std::min<uint64_t>(take, front_ - offset));
      std::memcpy(out, data_ + offset, n1);
    }
    uint64_t end = offset + take;
    if (end > backStart) {
      uint64_t from = std::max(offset, backStart);
      std::memcpy(out + (from - offset), data_ + front_ + (from - backStart), static_cast<size_t>(end - from));
    }
    return take;
  }

 private:
  const uint8_t* data_;
  size_t front_, back_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t last = size ? data[size - 1] : 0;
  uint32_t flags = last & 0x0F;
  qrn::MediaInfo info;
  if (last & kSplicedBit) {
    SplicedFile file(data, size);
    info = qrn::analyzeMedia(file, flags);
  } else {
    qrn::MemoryFile file(data, size);
    info = qrn::analyzeMedia(file, flags);
  }
  std::string text = qrn::fitLines(qrn::formatLines(info), [](const std::string& s) { return s; });
  if (text.size() > qrn::kTextBudget) __builtin_trap();
  return 0;
}

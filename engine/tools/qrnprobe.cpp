// qrnprobe: prints the engine's text for media files, for debugging and
// benchmarks. Usage: qrnprobe [-f FLAGS] [-s] FILE...
//   -f FLAGS  analysis flags (1, 2, 4: audio delay units; 8: WavPack tail)
//   -s        also print the bytes read from each file to standard error
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/Analyze.h"
#include "core/Formatter.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// A file read with stdio; counts what the engine asks for.
class StdioFile : public qrn::FileAccess {
 public:
  explicit StdioFile(const char* path) : file_(std::fopen(path, "rb")) {
    if (file_ && fseeko(file_.get(), 0, SEEK_END) == 0) size_ = static_cast<uint64_t>(ftello(file_.get()));
  }
  uint64_t size() const override { return size_; }
  size_t readAt(uint64_t offset, void* dst, size_t n) override {
    if (!file_ || fseeko(file_.get(), static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
    size_t got = std::fread(dst, 1, n, file_.get());
    bytesRead_ += got;
    return got;
  }
  uint64_t bytesRead() const { return bytesRead_; }

 private:
  UniqueFile file_;
  uint64_t size_ = 0;
  uint64_t bytesRead_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  uint32_t flags = 0;
  bool stats = false;
  int first = 1;
  for (; first < argc && argv[first][0] == '-'; ++first) {
    if (std::strcmp(argv[first], "-f") == 0 && first + 1 < argc) {
      flags = static_cast<uint32_t>(std::strtoul(argv[++first], nullptr, 0));
    } else if (std::strcmp(argv[first], "-s") == 0) {
      stats = true;
    } else {
      break;
    }
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: qrnprobe [-f FLAGS] [-s] FILE...\n");
    return 2;
  }
  for (int i = first; i < argc; ++i) {
    StdioFile file(argv[i]);
    qrn::MediaInfo info = qrn::analyzeMedia(file, flags);
    std::string text = qrn::fitLines(qrn::formatLines(info), [](const std::string& s) { return s; });
    std::printf("%s\n", text.c_str());
    if (stats) std::fprintf(stderr, "%s: %llu bytes read of %llu\n", argv[i],
                            static_cast<unsigned long long>(file.bytesRead()),
                            static_cast<unsigned long long>(file.size()));
  }
  return 0;
}

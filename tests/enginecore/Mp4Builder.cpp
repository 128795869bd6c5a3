#include "Mp4Builder.h"

#include <cstring>

namespace qrn::test {

namespace {

bool isContainer(const std::string& type) {
  for (const char* t : {"moov", "trak", "mdia", "minf", "stbl", "udta", "edts", "dinf", "mvex", "ilst", "meta"})
    if (type == t) return true;
  return false;
}

uint64_t loadBe(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

std::vector<BoxPlan> parseRange(const uint8_t* data, size_t size) {
  std::vector<BoxPlan> out;
  for (size_t at = 0; size - at >= 8;) {
    uint64_t boxSize = loadBe(data + at, 4);
    size_t header = 8;
    if (boxSize == 1) {
      boxSize = loadBe(data + at + 8, 8);
      header = 16;
    }
    if (boxSize == 0) boxSize = size - at;
    if (boxSize < header || boxSize > size - at) break;
    BoxPlan box;
    box.type.assign(reinterpret_cast<const char*>(data + at + 4), 4);
    box.largeSize = header == 16;
    const uint8_t* body = data + at + header;
    size_t bodySize = static_cast<size_t>(boxSize) - header;
    if (isContainer(box.type)) {
      size_t fields = box.type == "meta" ? 4 : 0;
      box.payload.assign(body, body + std::min(fields, bodySize));
      if (bodySize > fields) box.children = parseRange(body + fields, bodySize - fields);
    } else {
      box.payload.assign(body, body + bodySize);
    }
    out.push_back(std::move(box));
    at += static_cast<size_t>(boxSize);
  }
  return out;
}

void write(const BoxPlan& box, SparseFile& out) {
  uint64_t size = box.size();
  Bytes header = box.largeSize ? cat({be(1, 4), text(box.type), be(size, 8)}) : cat({be(size, 4), text(box.type)});
  out.addBytes(header);
  out.addBytes(box.payload);
  out.addZeros(box.zeros);
  for (const auto& child : box.children) write(child, out);
}

}  // namespace

uint64_t BoxPlan::size() const {
  uint64_t n = (largeSize ? 16 : 8) + payload.size() + zeros;
  for (const auto& c : children) n += c.size();
  return n;
}

BoxPlan leaf(const std::string& type, Bytes payload, uint64_t zeros) {
  BoxPlan b;
  b.type = type;
  b.payload = std::move(payload);
  b.zeros = zeros;
  return b;
}

BoxPlan node(const std::string& type, std::vector<BoxPlan> children, Bytes payload) {
  BoxPlan b;
  b.type = type;
  b.payload = std::move(payload);
  b.children = std::move(children);
  return b;
}

std::vector<BoxPlan> parseBoxes(const Bytes& bytes) { return parseRange(bytes.data(), bytes.size()); }

BoxPlan* findBox(std::vector<BoxPlan>& boxes, const std::string& path) {
  size_t slash = path.find('/');
  std::string first = path.substr(0, slash);
  for (auto& b : boxes) {
    if (b.type != first) continue;
    if (slash == std::string::npos) return &b;
    return findBox(b.children, path.substr(slash + 1));
  }
  return nullptr;
}

void SparseFile::add(const BoxPlan& box) { write(box, *this); }

void SparseFile::addBytes(const Bytes& bytes) {
  if (bytes.empty()) return;
  if (!pieces_.empty() && pieces_.back().offset + pieces_.back().bytes.size() == size_)
    pieces_.back().bytes.insert(pieces_.back().bytes.end(), bytes.begin(), bytes.end());
  else
    pieces_.push_back({size_, bytes});
  size_ += bytes.size();
}

}  // namespace qrn::test

#include "RiffBuilder.h"

#include <cstddef>

namespace qrn::test {

namespace {

void place(const Chunk& c, uint64_t& at, std::vector<Piece>& pieces) {
  uint64_t size = bodySize(c);
  std::vector<uint8_t> header = cat({text(c.id), le32(c.sizeField ? *c.sizeField : uint32_t(size))});
  if (!c.form.empty()) header = cat({header, text(c.form)});
  uint64_t bodyAt = at + 8;
  if (c.form.empty()) header = cat({header, c.body});
  pieces.push_back({at, header});
  at += header.size();
  for (const auto& child : c.children) place(child, at, pieces);
  at = bodyAt + size + (c.pad ? (size & 1) : 0);
}

}  // namespace

Chunk plain(const std::string& id, std::vector<uint8_t> body, uint64_t zeros) {
  Chunk c;
  c.id = id;
  c.body = std::move(body);
  c.zeros = zeros;
  return c;
}

Chunk list(const std::string& form, std::vector<Chunk> children, const std::string& id) {
  Chunk c;
  c.id = id;
  c.form = form;
  c.children = std::move(children);
  return c;
}

uint64_t bodySize(const Chunk& c) {
  if (c.form.empty()) return c.body.size() + c.zeros;
  uint64_t size = 4;
  for (const auto& child : c.children) {
    uint64_t s = bodySize(child);
    size += 8 + s + (child.pad ? (s & 1) : 0);
  }
  return size;
}

Layout layOut(const std::vector<Chunk>& chunks) {
  Layout out;
  for (const auto& c : chunks) place(c, out.size, out.pieces);
  return out;
}

std::vector<uint8_t> flatten(const Layout& layout) {
  std::vector<uint8_t> out(layout.size, 0);
  for (const auto& p : layout.pieces) std::copy(p.bytes.begin(), p.bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(p.offset));
  return out;
}

std::vector<uint8_t> pcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
  uint16_t align = uint16_t(channels * bits / 8);
  return cat({le16(1), le16(channels), le32(rate), le32(rate * align), le16(align), le16(bits)});
}

Chunk infoList(const std::vector<std::pair<std::string, std::string>>& items) {
  std::vector<Chunk> children;
  for (const auto& [id, value] : items) children.push_back(plain(id, cat({text(value), {0}})));
  return list("INFO", children);
}

std::vector<uint8_t> id3v23(const std::vector<std::pair<std::string, std::string>>& frames, uint32_t padding) {
  std::vector<uint8_t> body;
  for (const auto& [id, value] : frames) {
    auto size = uint32_t(value.size() + 1);
    std::vector<uint8_t> be = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
    body = cat({body, text(id), be, {0, 0}, {0}, text(value)});
  }
  std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0};
  auto n = uint32_t(body.size() + padding);
  for (int shift = 21; shift >= 0; shift -= 7) tag.push_back(uint8_t(n >> shift & 0x7F));
  return cat({tag, body});
}

}  // namespace qrn::test

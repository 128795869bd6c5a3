#include "OggChain.h"

#include <algorithm>
#include <cstring>

#include "../common/TailReader.h"
#include "OggLastGranules.h"

namespace qrn {

namespace {

// The file's last page: a few usual pages read back, at most the largest
// page twice over.
constexpr TailBound kLastPage{16 * 1024, 2 * kMaxOggPage};
// Bytes searched at a time for the next page after a middle offset (usual
// pages are a few KiB).
constexpr size_t kFindWindow = 4 * 1024;
// The bisection stops when this little is left, and page headers are
// walked from there, at most kMaxWalkPages of them.
constexpr uint64_t kWalkSpan = 32 * 1024;
constexpr int kMaxWalkPages = 256;
// Streams a link begins with, listed at most.
constexpr size_t kMaxLinkStreams = 16;
// Bisection steps per link: enough to halve a terabyte down to kWalkSpan.
constexpr int kMaxSteps = 40;

bool inLink(const OggLink& link, uint32_t serial) {
  for (const auto& s : link.streams)
    if (s.serial == serial) return true;
  return false;
}

// The serial number of the file's last whole page; false when none is found.
bool lastPageSerial(MediaSource& src, uint32_t& serial) {
  bool found = false;
  TailReader(src, 0, kLastPage).window([&](const uint8_t* data, size_t size) {
    for (size_t pos = size >= kOggPageHeader ? size - kOggPageHeader + 1 : 0; pos-- > 0 && !found;) {
      OggPage page;
      if (data[pos] != 'O' || !parseOggPageHeader(data + pos, size - pos, 0, page)) continue;
      size_t whole = page.headerSize + page.bodySize;
      if (whole > size - pos || !oggPageChecksumOk(data + pos, whole)) continue;
      serial = page.serial;
      found = true;
    }
    return found;
  });
  return found;
}

// A page header at offset that another page, or the file's end, follows.
bool pageAt(MediaSource& src, uint64_t offset, OggPage& page) {
  if (!readOggPageAt(src, offset, page)) return false;
  if (page.end() == src.size()) return true;
  std::vector<uint8_t> next = src.read(page.end(), 4);
  return next.size() == 4 && std::memcmp(next.data(), "OggS", 4) == 0;
}

// The first page that starts at or after `from`, before `limit`: one
// starts within the largest page's size of any offset of an undamaged file.
bool pageAfter(MediaSource& src, uint64_t from, uint64_t limit, OggPage& page) {
  uint64_t stop = std::min<uint64_t>(limit, from + kMaxOggPage);
  for (uint64_t at = from; at < stop; at += kFindWindow) {
    std::vector<uint8_t> window = src.read(at, static_cast<size_t>(std::min<uint64_t>(kFindWindow + 3, stop + 3 - at)));
    for (size_t i = 0; window.size() >= 4 && i <= window.size() - 4 && at + i < stop; ++i)
      if (window[i] == 'O' && std::memcmp(&window[i], "OggS", 4) == 0 && pageAt(src, at + i, page)) return true;
  }
  return false;
}

// Where the first page after `link` that is not its own starts; the file's
// size when none is found.
uint64_t linkEnd(MediaSource& src, const OggLink& link) {
  uint64_t lo = link.start, hi = src.size();
  for (int step = 0; step < kMaxSteps && hi - lo > kWalkSpan; ++step) {
    uint64_t mid = lo + (hi - lo) / 2;
    OggPage page;
    // No page starts between the middle and hi: the page that spans the
    // middle starts before it, and the walk below reaches it.
    if (!pageAfter(src, mid, hi, page)) hi = mid;
    else if (inLink(link, page.serial)) lo = page.end();
    else hi = page.offset;
  }
  uint64_t pos = lo;
  for (int i = 0; i < kMaxWalkPages && pos < src.size(); ++i) {
    OggPage page;
    if (!readOggPageAt(src, pos, page)) break;
    if (!inLink(link, page.serial)) return pos;
    pos = page.end();
  }
  return src.size();
}

// The streams that begin at `start`: its beginning-of-stream pages.
OggLink linkAt(MediaSource& src, uint64_t start) {
  OggLink link;
  link.start = start;
  uint64_t pos = start;
  OggPage page;
  while (link.streams.size() < kMaxLinkStreams && readOggPageAt(src, pos, page) && (page.flags & kOggBeginOfStream)) {
    link.streams.push_back({page.serial, identifyOggStreamAt(src, page), 0});
    pos = page.end();
  }
  return link;
}

}  // namespace

std::vector<OggLink> followOggChain(MediaSource& src, OggLink first, MediaInfo& info) {
  std::vector<OggLink> links{std::move(first)};
  links.back().end = src.size();
  uint32_t last = 0;
  if (links.back().streams.empty() || !lastPageSerial(src, last)) return links;
  while (!inLink(links.back(), last)) {
    if (links.size() == kMaxOggLinks || src.capped()) {
      noteLeftOut(info, "chained links after the first " + std::to_string(links.size()));
      break;
    }
    uint64_t end = linkEnd(src, links.back());
    if (src.capped()) continue;
    OggLink next = end < src.size() ? linkAt(src, end) : OggLink();
    // What follows is no new link: a stream the head did not list, or damage.
    if (next.streams.empty()) break;
    links.back().end = end;
    links.push_back(std::move(next));
    links.back().end = src.size();
  }
  return links;
}

double oggLinkSeconds(MediaSource& src, const OggLink& link, MediaInfo& info, std::vector<double>* perStream) {
  std::vector<uint32_t> serials;
  for (const auto& s : link.streams) serials.push_back(s.serial);
  std::vector<uint64_t> granules = lastGranules(src, serials, link.start, link.end, info);
  double longest = -1;
  for (size_t i = 0; i < link.streams.size(); ++i) {
    double seconds = oggGranuleSeconds(link.streams[i].type, granules[i], link.streams[i].start);
    if (perStream) perStream->push_back(seconds);
    longest = std::max(longest, seconds);
  }
  return longest;
}

}  // namespace qrn

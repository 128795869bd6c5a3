// Ogg: every logical stream that begins at the start of the file, told apart
// by its first packet (Vorbis, Opus, FLAC, Speex, Theora), with the comment
// packets of each read from the pages they span; each stream's duration
// from the granule position of its own last page; a chained file's length
// from all its links (see OggChain). Pages are walked by positioned reads
// of their headers.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../codec/FlacStreamInfo.h"
#include "../Formats.h"
#include "../common/SpanReader.h"
#include "../tags/Cover.h"
#include "FlacPicture.h"
#include "VorbisComment.h"
#include "OggCodecs.h"
#include "OggChain.h"
#include "OggPage.h"

namespace qrn {

namespace {

// Logical streams listed at most.
constexpr size_t kMaxStreams = 16;
// Pages walked for the header packets of all streams (a comment packet with
// a large picture spans many pages).
constexpr int kMaxHeaderPages = 1024;
// Places where a damaged page sequence is searched for its next page, and
// how far each search looks.
constexpr int kMaxResyncs = 4;
constexpr size_t kResyncWindow = 64 * 1024;

struct LogicalStream {
  explicit LogicalStream(MediaSource& src) : current(src) {}
  uint32_t serial = 0;
  OggStreamType type;
  uint32_t packet = 1;        // index of the packet being assembled (the identification was 0)
  bool open = false;          // a packet continues on the next page
  bool headersDone = false;
  bool dataSeen = false;      // the first page after the headers was looked at
  int64_t start = 0;          // granule position where the stream's samples begin (Speex)
  SpanReader current;          // the header packet being assembled
};

class OggWalk {
 public:
  OggWalk(MediaSource& src, MediaInfo& info) : src_(src), info_(info) {}

  // Walks pages from the start until every stream's headers are read.
  void run() {
    uint64_t pos = 0;
    int resyncs = 0;
    for (int i = 0; i < kMaxHeaderPages && pos < src_.size(); ++i) {
      OggPage page;
      if (!readOggPageAt(src_, pos, page)) {
        // The file ends inside a page header.
        if (src_.size() - pos < kOggPageHeader + 255 && !startsWithCapture(pos)) break;
        if (src_.size() - pos < kOggPageHeader) {
          info_.truncated = true;
          break;
        }
        if (++resyncs > kMaxResyncs || !resync(pos)) break;
        continue;
      }
      if (page.end() > src_.size()) info_.truncated = true;
      if (!onPage(page)) break;
      pos = page.end();
      if (allDone()) break;
    }
  }

  std::vector<LogicalStream>& streams() { return streams_; }

 private:
  bool startsWithCapture(uint64_t pos) {
    std::vector<uint8_t> b = src_.read(pos, 4);
    return b.size() == 4 && std::memcmp(b.data(), "OggS", 4) == 0;
  }

  // Moves pos to the next capture pattern within kResyncWindow.
  bool resync(uint64_t& pos) {
    std::vector<uint8_t> window = src_.read(pos + 1, kResyncWindow);
    for (size_t i = 0; window.size() >= 4 && i <= window.size() - 4; ++i)
      if (std::memcmp(&window[i], "OggS", 4) == 0) {
        pos += 1 + i;
        return true;
      }
    return false;
  }

  bool allDone() const {
    if (streams_.empty() || !dataStarted_) return false;
    for (const auto& s : streams_)
      if (!s.headersDone || !s.dataSeen) return false;
    return true;
  }

  // False when the walk should stop (a new chain link begins).
  bool onPage(const OggPage& page) {
    if (page.flags & kOggBeginOfStream) {
      // Streams begin together at the start; a later beginning is the next
      // link of a chained file.
      if (dataStarted_) return false;
      if (streams_.size() < kMaxStreams) addStream(page);
      return true;
    }
    dataStarted_ = true;
    for (auto& s : streams_)
      if (s.serial == page.serial) feed(s, page);
    return true;
  }

  void addStream(const OggPage& page) {
    LogicalStream s(src_);
    s.serial = page.serial;
    s.type = identifyOggStreamAt(src_, page);
    s.headersDone = s.type.codec == OggCodec::Unknown;
    s.dataSeen = s.type.codec != OggCodec::Speex;
    streams_.push_back(s);
  }

  // Adds the page's segments to the stream's packets; complete header
  // packets are read as they end.
  void feed(LogicalStream& s, const OggPage& page) {
    if (s.headersDone) {
      if (!s.dataSeen) firstDataPage(s, page);
      return;
    }
    uint64_t at = page.bodyOffset();
    // A continued page without a packet to continue: its first segments
    // belong to a packet whose start was lost.
    bool skipping = (page.flags & kOggContinued) && !s.open;
    for (int i = 0; i < page.segments && !s.headersDone; ++i) {
      uint8_t n = page.lacing[i];
      if (!skipping) {
        if (!s.open) s.current = SpanReader(src_);
        s.current.add(at, n);
      }
      at += n;
      // A lacing value of 255 means the packet goes on.
      s.open = n == 255;
      if (n == 255) continue;
      if (skipping) {
        skipping = false;
        continue;
      }
      headerPacket(s, s.current);
      ++s.packet;
      if (s.type.headerPackets && s.packet >= s.type.headerPackets) s.headersDone = true;
    }
  }

  void headerPacket(LogicalStream& s, SpanReader& packet) {
    if (s.type.codec == OggCodec::Flac) {
      uint8_t blockType = packet.u8();
      packet.skip(3);  // block length: the packet's own length counts
      if (blockType & kFlacLastBlock) s.headersDone = true;
      if ((blockType & ~kFlacLastBlock) == kFlacVorbisComment)
        readVorbisComments(packet, info_, &s.type.stream.language);
      if ((blockType & ~kFlacLastBlock) == kFlacPicture) {
        std::vector<uint8_t> prefix = packet.bytes(static_cast<size_t>(std::min<uint64_t>(packet.remaining(), kPicturePrefix)));
        CoverInfo picture;
        if (parsePicture(prefix.data(), prefix.size(), packet.size() - 4, picture)) offerCover(info_.cover, picture);
      }
      return;
    }
    // Every other codec has its comments in the second packet.
    if (s.packet != 1) return;
    packet.skip(s.type.commentPrefix);
    readVorbisComments(packet, info_, &s.type.stream.language);
  }

  // Speex gives no start offset: the stream begins where the first data
  // page's granule position, less the samples of the packets ending on it,
  // puts it.
  void firstDataPage(LogicalStream& s, const OggPage& page) {
    s.dataSeen = true;
    if (page.granule == kNoGranule || (page.flags & kOggContinued)) return;
    uint64_t packets = 0;
    for (int i = 0; i < page.segments; ++i) packets += page.lacing[i] < 255;
    uint64_t samples = packets * s.type.samplesPerPacket;
    if (page.granule < uint64_t(INT64_MAX)) s.start = int64_t(page.granule) - int64_t(samples);
    if (s.start > 0) s.start = 0;
  }

  MediaSource& src_;
  MediaInfo& info_;
  std::vector<LogicalStream> streams_;
  bool dataStarted_ = false;
};

const char* containerName(const std::vector<LogicalStream>& streams) {
  if (streams.size() != 1) return "Ogg";
  switch (streams[0].type.codec) {
    case OggCodec::Vorbis: return "Ogg Vorbis";
    case OggCodec::Opus: return "Ogg Opus";
    case OggCodec::Flac: return "Ogg FLAC";
    case OggCodec::Speex: return "Ogg Speex";
    case OggCodec::Theora: return "Ogg Theora";
    case OggCodec::Unknown: break;
  }
  return "Ogg";
}

}  // namespace

bool oggSignature(const uint8_t* head, size_t n) { return n >= 4 && std::memcmp(head, "OggS", 4) == 0; }

bool parseOgg(MediaSource& src, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (!oggSignature(probe.data(), probe.size())) return false;
  info.container = "Ogg";
  OggWalk walk(src, info);
  walk.run();
  auto& streams = walk.streams();
  if (streams.empty()) {
    info.truncated = info.truncated || src.size() < kOggPageHeader;
    return true;
  }
  info.container = containerName(streams);
  OggLink first;
  for (const auto& s : streams) first.streams.push_back({s.serial, s.type, s.start});
  std::vector<OggLink> links = followOggChain(src, std::move(first), info);
  std::vector<double> seconds;
  double total = oggLinkSeconds(src, links[0], info, &seconds);
  for (size_t i = 0; i < streams.size(); ++i) {
    StreamInfo st = streams[i].type.stream;
    st.duration = seconds[i];
    info.streams.push_back(st);
  }
  // A chained file lasts as long as its links together.
  for (size_t k = 1; k < links.size(); ++k) {
    double link = oggLinkSeconds(src, links[k], info);
    if (link > 0) total = std::max(total, 0.0) + link;
  }
  if (links.size() > 1) info.chainedLinks = static_cast<uint32_t>(links.size());
  if (total > info.duration) info.duration = total;
  return true;
}

}  // namespace qrn

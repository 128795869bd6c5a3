#include "Amf.h"

#include <cstring>

namespace qrn::flv {

namespace {

// Deepest nesting of objects and arrays stepped over.
constexpr int kMaxDepth = 16;
// Values looked at in one tag, nested ones included.
constexpr size_t kMaxValues = 65536;
// Longest string kept as a value; longer ones are stepped over.
constexpr uint32_t kMaxKeptString = 4096;

enum Marker : uint8_t {
  kNumber = 0, kBoolean = 1, kString = 2, kObject = 3, kMovieClip = 4, kNull = 5, kUndefined = 6,
  kReference = 7, kEcmaArray = 8, kObjectEnd = 9, kStrictArray = 10, kDate = 11, kLongString = 12,
  kUnsupported = 13, kXml = 15, kTypedObject = 16,
};

class Decoder {
 public:
  explicit Decoder(ByteReader r) : r_(r) {}
  bool failed() const { return r_.failed() || broken_; }

  // A string of n bytes: kept up to kMaxKeptString, stepped over beyond.
  std::string string(uint64_t n) {
    if (!r_.has(n)) {
      r_.skip(n);
      return "";
    }
    std::string s = n <= kMaxKeptString ? std::string(reinterpret_cast<const char*>(r_.here()), n) : "";
    r_.skip(n);
    return s;
  }

  // One value; `out` receives the plain kinds.
  void value(int depth, AmfValue* out) {
    if (failed()) return;
    if (++values_ > kMaxValues || depth > kMaxDepth) {
      broken_ = true;
      return;
    }
    uint8_t marker = r_.u8();
    AmfValue v;
    switch (marker) {
      case kNumber: {
        uint64_t bits = r_.be64();
        std::memcpy(&v.number, &bits, sizeof v.number);
        v.kind = AmfValue::Kind::Number;
        break;
      }
      case kBoolean:
        v.boolean = r_.u8() != 0;
        v.kind = AmfValue::Kind::Boolean;
        break;
      case kString:
        v.text = string(r_.be16());
        v.kind = AmfValue::Kind::String;
        break;
      case kLongString:
        v.text = string(r_.be32());
        v.kind = AmfValue::Kind::String;
        break;
      case kXml: string(r_.be32()); break;
      case kObject: entries(depth + 1, nullptr); break;
      case kTypedObject:
        string(r_.be16());  // class name
        entries(depth + 1, nullptr);
        break;
      case kEcmaArray:
        r_.skip(4);  // approximate count; the entries end with an end marker
        entries(depth + 1, nullptr);
        break;
      case kStrictArray: {
        uint32_t count = r_.be32();
        // Every element takes at least its marker byte.
        if (count > r_.remaining()) {
          broken_ = true;
          break;
        }
        for (uint32_t i = 0; i < count && !failed(); ++i) value(depth + 1, nullptr);
        break;
      }
      case kDate: r_.skip(8 + 2); break;
      case kReference: r_.skip(2); break;
      case kNull: case kUndefined: case kUnsupported: case kMovieClip: break;
      default: broken_ = true; break;
    }
    if (out && !failed()) *out = v;
  }

  // Name/value pairs up to the empty name and end marker; the top level
  // keeps them in `out`.
  void entries(int depth, std::vector<std::pair<std::string, AmfValue>>* out) {
    while (!failed()) {
      std::string key = string(r_.be16());
      if (key.empty() && r_.has(1) && r_.here()[0] == kObjectEnd) {
        r_.skip(1);
        return;
      }
      AmfValue v;
      value(depth, &v);
      if (out && !failed() && !key.empty()) out->emplace_back(key, v);
    }
  }

  uint8_t peek() const { return r_.has(1) ? r_.here()[0] : uint8_t(kObjectEnd); }
  void skip(uint64_t n) { r_.skip(n); }

 private:
  ByteReader r_;
  bool broken_ = false;
  size_t values_ = 0;
};

}  // namespace

ScriptData readScriptData(ByteReader r) {
  ScriptData out;
  Decoder d(r);
  AmfValue name;
  d.value(0, &name);
  if (d.failed() || name.kind != AmfValue::Kind::String) {
    out.damaged = d.failed();
    return out;
  }
  out.name = name.text;
  uint8_t marker = d.peek();
  if (marker == kEcmaArray || marker == kObject) {
    d.skip(marker == kEcmaArray ? 1 + 4 : 1);
    d.entries(1, &out.entries);
  }
  out.damaged = d.failed();
  return out;
}

}  // namespace qrn::flv

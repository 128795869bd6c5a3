#include "FormStream.h"

#include <windows.h>

#include <cstring>

#include "SysUtils.h"

namespace vcl {

namespace {

// Value type tags of the binary form stream.
enum ValueType : uint8_t {
  vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5,
  vaString = 6, vaIdent = 7, vaFalse = 8, vaTrue = 9, vaBinary = 10, vaSet = 11,
  vaLString = 12, vaNil = 13, vaCollection = 14, vaSingle = 15, vaCurrency = 16,
  vaDate = 17, vaWString = 18, vaInt64 = 19, vaUTF8String = 20, vaDouble = 21,
};

// Nesting deeper than this is a damaged stream, not a real form.
constexpr int kMaxNesting = 32;

[[noreturn]] void damaged() { throw Exception(L"フォームリソースが壊れています"); }

class StreamReader {
 public:
  StreamReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  void read(void* out, size_t n) {
    if (n > size_ - pos_) damaged();
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
  }
  uint8_t byte() {
    uint8_t b;
    read(&b, 1);
    return b;
  }
  uint8_t peek() const {
    if (pos_ >= size_) damaged();
    return data_[pos_];
  }
  template <class T>
  T number() {
    T v;
    read(&v, sizeof v);  // little-endian, as the stream stores it
    return v;
  }
  uint32_t length() {
    uint32_t n = number<uint32_t>();
    if (n > size_ - pos_) damaged();
    return n;
  }
  size_t remaining() const { return size_ - pos_; }
  std::string bytes(size_t n) {
    std::string s(n, '\0');
    if (n) read(&s[0], n);
    return s;
  }
  std::wstring shortString() { return widen(bytes(byte()), CP_ACP); }

  static std::wstring widen(const std::string& s, UINT codePage) {
    if (s.empty()) return std::wstring();
    int n = MultiByteToWideChar(codePage, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
    return w;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

FormValue readValue(StreamReader& in, int depth);

// count items of itemSize bytes, checked against what remains.
size_t checkedSize(const StreamReader& in, uint32_t count, size_t itemSize) {
  if (count > in.remaining() / itemSize) damaged();
  return size_t(count) * itemSize;
}

FormValue readValueOfType(StreamReader& in, uint8_t type, int depth) {
  if (depth > kMaxNesting) damaged();
  FormValue v;
  switch (type) {
    case vaNull: v.kind = FormValue::Kind::Null; break;
    case vaNil: v.kind = FormValue::Kind::Nil; break;
    case vaFalse: case vaTrue:
      v.kind = FormValue::Kind::Boolean;
      v.integer = type == vaTrue;
      break;
    case vaInt8: v.kind = FormValue::Kind::Integer; v.integer = in.number<int8_t>(); break;
    case vaInt16: v.kind = FormValue::Kind::Integer; v.integer = in.number<int16_t>(); break;
    case vaInt32: v.kind = FormValue::Kind::Integer; v.integer = in.number<int32_t>(); break;
    case vaInt64: v.kind = FormValue::Kind::Integer; v.integer = in.number<int64_t>(); break;
    case vaSingle: v.kind = FormValue::Kind::Float; v.real = in.number<float>(); break;
    case vaDouble: case vaDate:
      v.kind = FormValue::Kind::Float;
      v.real = in.number<double>();
      break;
    case vaCurrency: v.kind = FormValue::Kind::Float; v.real = in.number<int64_t>() / 10000.0; break;
    case vaExtended: {
      // 80-bit extended; only its presence matters to a hidden form.
      in.bytes(10);
      v.kind = FormValue::Kind::Float;
      break;
    }
    case vaString: v.kind = FormValue::Kind::String; v.text = in.shortString(); break;
    case vaIdent: v.kind = FormValue::Kind::Ident; v.text = in.shortString(); break;
    case vaLString: v.kind = FormValue::Kind::String; v.text = StreamReader::widen(in.bytes(in.length()), CP_ACP); break;
    case vaUTF8String: v.kind = FormValue::Kind::String; v.text = StreamReader::widen(in.bytes(in.length()), CP_UTF8); break;
    case vaWString: {
      // A count of UTF-16 units, then the units.
      uint32_t units = in.number<uint32_t>();
      std::string raw = in.bytes(checkedSize(in, units, 2));
      v.kind = FormValue::Kind::String;
      v.text.resize(units);
      if (units) std::memcpy(&v.text[0], raw.data(), raw.size());
      break;
    }
    case vaBinary: {
      v.kind = FormValue::Kind::Binary;
      std::string raw = in.bytes(in.length());
      v.binary.assign(raw.begin(), raw.end());
      break;
    }
    case vaSet: {
      v.kind = FormValue::Kind::Set;
      for (;;) {
        std::wstring member = in.shortString();
        if (member.empty()) break;
        v.set.push_back(member);
      }
      break;
    }
    case vaList: {
      v.kind = FormValue::Kind::List;
      while (in.peek() != vaNull) v.items.push_back(readValue(in, depth + 1));
      in.byte();
      break;
    }
    case vaCollection: {
      // Items of a collection: each an optional index, then properties.
      v.kind = FormValue::Kind::Collection;
      while (in.peek() != vaNull) {
        uint8_t t = in.byte();
        if (t == vaInt8 || t == vaInt16 || t == vaInt32) {
          readValueOfType(in, t, depth + 1);
          t = in.byte();
        }
        if (t != vaList) damaged();
        while (in.peek() != vaNull) {
          in.shortString();
          readValue(in, depth + 1);
        }
        in.byte();
      }
      in.byte();
      break;
    }
    default:
      damaged();
  }
  return v;
}

FormValue readValue(StreamReader& in, int depth) { return readValueOfType(in, in.byte(), depth); }

FormObject readObject(StreamReader& in, int depth) {
  if (depth > kMaxNesting) damaged();
  FormObject object;
  uint8_t first = in.peek();
  if ((first & 0xF0) == 0xF0) {
    // Filer flags: inherited, child position, inline. A child position value follows.
    uint8_t flags = in.byte() & 0x0F;
    if (flags & 0x02) readValue(in, depth);
  }
  object.className = in.shortString();
  object.objectName = in.shortString();
  while (in.peek() != 0) {
    FormProperty p;
    p.name = in.shortString();
    p.value = readValue(in, depth);
    object.properties.push_back(std::move(p));
  }
  in.byte();
  while (in.peek() != 0) object.children.push_back(readObject(in, depth + 1));
  in.byte();
  return object;
}

}  // namespace

const FormValue* FormObject::find(const std::wstring& name) const {
  for (const auto& p : properties)
    if (p.name == name) return &p.value;
  return nullptr;
}

FormObject ReadFormStream(const uint8_t* data, size_t size) {
  StreamReader in(data, size);
  char signature[4];
  in.read(signature, sizeof signature);
  if (std::memcmp(signature, "TPF0", 4) != 0) damaged();
  return readObject(in, 0);
}

}  // namespace vcl

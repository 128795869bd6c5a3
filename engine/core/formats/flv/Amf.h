// Amf: the AMF0 values of an FLV script tag, as far as onMetaData needs them:
// the name of the call and the top-level entries of its object or array,
// with numbers, booleans and strings kept and nested values stepped over.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "../../ByteReader.h"

namespace qrn::flv {

struct AmfValue {
  enum class Kind { Number, Boolean, String, Other };
  Kind kind = Kind::Other;
  double number = 0;
  bool boolean = false;
  std::string text;           // the string's bytes as stored (UTF-8 in practice)
};

struct ScriptData {
  std::string name;           // "onMetaData"; empty when the tag does not start with a string
  std::vector<std::pair<std::string, AmfValue>> entries;  // in stored order
  bool damaged = false;       // the data ended early or broke a bound
};

// Decodes a script tag's data. Nesting, entry counts and string lengths are
// bounded; a damaged tag yields the entries read before the damage.
ScriptData readScriptData(ByteReader r);

}  // namespace qrn::flv

#include "Script.h"

#include <cstdlib>

namespace engine_script {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string fromHex(const std::string& hex, size_t capacity) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size() && bytes.size() < capacity; i += 2) {
    int high = hexDigit(hex[i]), low = hexDigit(hex[i + 1]);
    if (high < 0 || low < 0) break;
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return bytes;
}

}  // namespace

Script parseScript(const std::string& bytes) {
  Script script;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    int number = static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
    if (key == "version") script.version = number;
    if (key == "unicode1") script.unicodeFirst = number;
    if (key == "unicode2") script.unicodeLater = number;
    if (key == "text") script.text = fromHex(value, kTextCapacity);
    if (key == "comment") script.comment = fromHex(value, kCommentCapacity);
    if (key == "fault") script.faultCall = value;
    if (key == "faultkind")
      script.faultKind = value == "read" ? FaultKind::Read : value == "stack" ? FaultKind::Stack : FaultKind::Write;
    if (key == "faulthandled") script.faultHandled = number != 0;
    if (key == "overrun") script.overrun = static_cast<size_t>(number > 0 ? number : 0);
    if (key == "load") script.load = value;
    if (key == "logdetach") script.logDetach = number != 0;
    if (key == "logerrormode") script.logErrorMode = number != 0;
  }
  return script;
}

}  // namespace engine_script

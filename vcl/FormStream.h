// FormStream: reads a form's stored properties from the binary form stream
// ("TPF0": class name, object name, typed property values, end markers).
// Declares:
//   FormValue        one stored value (integer, identifier, string, set, ...)
//   FormObject       an object's class, name, properties and children
//   ReadFormStream   parses a stream; throws Exception on a damaged one
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vcl {

struct FormValue {
  enum class Kind { Null, List, Integer, Float, String, Ident, Boolean, Binary, Set, Nil, Collection };
  Kind kind = Kind::Null;
  int64_t integer = 0;            // Integer; Boolean as 0 or 1
  double real = 0;                // Float
  std::wstring text;              // String and Ident
  std::vector<std::wstring> set;  // Set members
  std::vector<uint8_t> binary;    // Binary data
  std::vector<FormValue> items;   // List items
};

struct FormProperty {
  std::wstring name;  // may be dotted, e.g. "Font.Name"
  FormValue value;
};

struct FormObject {
  std::wstring className;
  std::wstring objectName;
  std::vector<FormProperty> properties;
  std::vector<FormObject> children;

  // The property of that name; null when the stream does not hold it.
  const FormValue* find(const std::wstring& name) const;
};

FormObject ReadFormStream(const uint8_t* data, size_t size);

}  // namespace vcl

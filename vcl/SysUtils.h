// SysUtils: exceptions and small string helpers. Declares:
//   Exception       base of every exception the program raises; a message and
//                   an optional inner exception
//   EFCreateError   a file could not be created
//   EWriteError     writing to a file failed
//   ExtractFilePath the folder part of a path
//   ExtractFileName the name part of a path
//   ExpandFileName  a path made absolute
//   SysErrorMessage the system's text for an error code
#pragma once

#include <memory>
#include <string>

namespace vcl {

class Exception {
 public:
  explicit Exception(std::wstring message) : message_(std::move(message)) {}
  Exception(std::wstring message, std::shared_ptr<const Exception> inner)
      : message_(std::move(message)), inner_(std::move(inner)) {}
  virtual ~Exception() = default;

  const std::wstring& Message() const { return message_; }
  // The exception that caused this one; null for none.
  const Exception* InnerException() const { return inner_.get(); }

 private:
  std::wstring message_;
  std::shared_ptr<const Exception> inner_;
};

class EFCreateError : public Exception {
 public:
  using Exception::Exception;
};

class EWriteError : public Exception {
 public:
  using Exception::Exception;
};

// Everything up to and including the last backslash or colon; empty when the
// path holds neither. A forward slash is not a separator.
std::wstring ExtractFilePath(const std::wstring& path);
// Everything after the last backslash or colon; the whole path when it holds
// neither; empty when it ends in one.
std::wstring ExtractFileName(const std::wstring& path);
// The full path GetFullPathNameW makes of path (against the current folder,
// separators turned into backslashes, a DOS device name such as NUL.txt into
// \\.\NUL); path itself when that fails.
std::wstring ExpandFileName(const std::wstring& path);
// FormatMessageW's text for code in the default language, without trailing
// blanks, control characters and full stops; empty when the system has none.
std::wstring SysErrorMessage(unsigned long code);

}  // namespace vcl

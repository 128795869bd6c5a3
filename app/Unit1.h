// Unit1: the hidden main form and the job it runs when it is created.
// Declares:
//   TForm1 / Form1      the form and its one instance
//   TrimLastSlash       drops one trailing backslash, with diagnostic lines
//   UsageText           the usage message
#pragma once

#include "Forms.h"
#include "RunSettings.h"

// The usage message: 13 lines, each ended by a bare line feed.
extern const wchar_t UsageText[];

// Removes one trailing backslash from folder, writing "len=%d\n" (the length
// before) and, when one was removed, "TrimLastSlash: パス修正 %s\n" to stdout.
void TrimLastSlash(wchar_t* folder);

class TForm1 : public vcl::TForm {
 public:
  explicit TForm1(vcl::TApplication* owner);
  // Reads the options, settles the report's folder and name, runs the
  // analysis and asks the application to terminate.
  void FormCreate(vcl::TObject* sender);

 private:
  static const vcl::TPublishedMethod kPublished[];
};

extern TForm1* Form1;

// Dialogs: the simple message dialog. Declares:
//   ShowMessage   a modal box captioned with the application title: the text,
//                 no icon, one OK button
#pragma once

#include <string>

namespace vcl {

// Shows text (a line feed starts a new line) and returns when the box closes.
// A task dialog when version 6 of the common controls is active, else a plain
// message box centred on the screen.
void ShowMessage(const std::wstring& text);

}  // namespace vcl

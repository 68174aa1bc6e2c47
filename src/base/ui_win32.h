// Thin helpers over window handles, UTF-8 in and out.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace xj {

void SetText(HWND hwnd, std::string_view utf8);
std::string GetText(HWND hwnd);
bool IsChecked(HWND button);
void SetChecked(HWND button, bool checked);

enum class MessageButtons { kOk, kOkCancel };

// A modal message box without an icon; true when the user chose OK.
bool ShowMessage(HWND owner, std::string_view text, std::string_view title,
                 MessageButtons buttons = MessageButtons::kOk);

// Handles the messages waiting for this thread's windows, so a long task
// on the GUI thread lets the window repaint and take input.
void ProcessPendingMessages();

// The folder that holds this program's file, without a trailing separator.
std::string ProgramFolder();

}  // namespace xj

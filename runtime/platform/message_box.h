#pragma once
// A message that the person at the machine must see even when no log is
// read: on Windows a message box, elsewhere a line on the standard error
// stream. The library uses it for one case only: a system without the
// socket library it needs.
namespace qz::platform {

void ShowErrorMessage(const char* caption, const char* text);

}  // namespace qz::platform

#pragma once

// Restart: what stands for the old platform's exit with a restart, for our own program. The old
// platform asked every application whether it might end and then started the desktop anew; here
// the windows of this process are asked (each window's close handler may refuse), and the
// program is started anew, so that it reads its settings again, and this process ends.

#include <string_view>

namespace platform {

// Closes every shown top-level window of the process. When one refuses, the windows already
// closed are shown again and 0 is returned. Otherwise starts `cp932Line` with StartProgram (the
// recorder of platform/ProgramStart.h stands in for it in tests); when that fails, the windows are
// shown again and its error returned; when it starts, the event loop is told to end and the
// instance handle returned.
unsigned RestartProgram(std::string_view cp932Line);

} // namespace platform

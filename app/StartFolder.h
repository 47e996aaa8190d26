#pragma once

// The folder named on KORVA's command line ("korva FOLDER", as the desktop entry and the file
// managers of the desktop start it): a native path ("/home/me/pictures", also relative to the
// working folder), a file:// URI of this machine ("file:///home/me/My%20Pictures") or a DOS path
// ("H:\PICTURE"). It becomes the current drive and folder before the
// application starts, so that pane 1 opens it at the first sizing, as it opens the current folder.

#include <string_view>

// Makes the folder of `argument` (UTF-8, as the command line gives it) current. False, with
// nothing changed, when it names no existing folder on a mapped drive.
bool UseStartFolder(std::string_view argument);

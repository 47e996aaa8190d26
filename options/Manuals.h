#pragma once

// The manual: one cp932 text file per topic, named in half-width katakana, looked up in the user's
// program folder first and then in the program folder,
// chosen in a pane's first choice popup and opened in the text viewer that stands where the old
// platform's editor stood ("write.exe" in the Windows folder, our own `write` beside korva).

#include <string>
#include <string_view>
#include <vector>

class FilePane;

inline constexpr int kManualCount = 9;

// The file of topic `index` (0..8, in the order of the choice set), cp932: "ﾖｳﾄﾍﾞﾂ.txt",
// "ﾊｼﾞﾒﾆ.txt", ...; empty for an index outside the range.
std::string ManualFileName(int index);

// The command line that opens topic `index`: the Windows folder, "\write.exe", a blank, the
// program folder, "\" and the topic's file. Empty for an index outside the range.
std::string ManualCommandLine(
    int index, std::string_view windowsFolder, std::string_view programFolder);

// The first of `folders` that holds the file of topic `index`; the last one when none does (the
// viewer then says what it cannot find); empty without folders or for an index outside the range.
std::string ManualFolder(int index, const std::vector<std::string>& folders);

// Starts the viewer on topic `index` (0..8) with the Windows folder of the platform and the
// folder of the pane's environment that holds the topic (ManualFolder of its LookupFolders). A
// missing file or viewer gives no message here (the viewer says what it finds); an index outside
// the range does nothing.
void OpenManual(int index, FilePane& pane);

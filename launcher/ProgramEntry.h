#pragma once

// ProgramEntry: what the launcher starts, as one cp932 text of four fields joined by "|": the
// title, the program (a path, or "XX" for the file itself), the parameters (with the
// placeholders %F %N %E %P) and the working folder. Blanks of the title and the parameters are
// stored as "##"; the program and the folder are stored without blanks. Extension menus keep the
// fields under four keys each, program groups one entry a line; both in this stored form.

#include <string>
#include <string_view>

// The four fields of an entry; missing trailing fields are empty, text after a fourth "|" is
// ignored.
struct EntryFields {
    std::string title;
    std::string program;
    std::string parameters;
    std::string folder;

    bool operator==(const EntryFields&) const = default;
};

// Every occurrence of `pattern` replaced by `replacement`, the search starting from the
// beginning again after each replacement. Double-byte characters are stepped over as units. A
// replacement that holds its own pattern is not searched again, so the replacing always ends.
std::string ReplaceAll(std::string text, std::string_view pattern, std::string_view replacement);

// The stored entry: title and parameters with every blank as "##", program and folder with
// every blank removed, joined by "|" (always three "|").
std::string EncodeEntry(std::string_view title, std::string_view program,
    std::string_view parameters, std::string_view folder);

// The four stored fields, split at "|" (stepping over double-byte characters) and unchanged.
EntryFields SplitEntry(std::string_view entry);

// True when a field's text holds "|", which the stored form cannot carry.
bool HoldsFieldSeparator(std::string_view text);

// True when an entry can be started: it names a program, and no field held a "|" (a stored entry
// with more than three is taken for one whose fields ran into each other, and starts nothing).
bool IsStartableEntry(std::string_view entry);

// The four fields with "##" turned back into a blank in the title and the parameters.
EntryFields DecodeEntry(std::string_view entry);

// The entry a dropped program file gives: its file name up to the first "." as the title, "|"
// and the path.
std::string EntryOfProgramPath(std::string_view path);

// True when the text holds ".EXE", ".PIF", ".BAT" or ".COM" (in upper case, anywhere).
bool HasProgramKind(std::string_view text);

// True when a dropped path is taken for a program: it holds ".EXE", ".PIF", ".BAT" or ".COM" (in
// upper case, anywhere), or it names a native program (an executable file, or a ".desktop" file
// with an Exec line).
bool IsProgramPath(std::string_view path);

// What Launch does for an entry and a file (the path may be empty): the working folder it makes
// current (empty: none) and the command line it starts; both empty for an entry that is not
// startable, so that it starts nothing (not even the file itself). The first %F of the parameters
// becomes the file's long (native) name, %N and %E its part before and after the last dot (each in
// double quotes when it holds a blank), %P the DOS path, which reaches the program as the native
// path; parameters that are empty become the path.
struct LaunchPlan {
    std::string workingFolder;
    std::string commandLine;
};
LaunchPlan PlanLaunch(std::string_view entry, std::string_view path);

// Makes a working folder current: a bare drive ("D:") stands for its root; the drive of its
// first letter becomes the current drive, then the folder the current folder. Failures are
// ignored. Does nothing for an empty folder.
void EnterWorkingFolder(std::string_view folder);

// Starts an entry for a file (the path may be empty): enters the working folder and starts the
// command line of PlanLaunch. Returns the program start's result (an instance of 32 or more, or
// an error below 32), which no caller reports.
unsigned Launch(std::string_view entry, std::string_view path);

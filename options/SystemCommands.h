#pragma once

// The commands of the main menu and toolbar that leave the file panes for the system or change a
// global folder. They act for pane 1, and the keyboard focus goes to that pane after each.
//
// - Code 1 asks for the folder of the samples of read-only media (CDSVPass) with the name
//   dialog. A folder that could be made, or that exists already, becomes it: it is kept in the
//   environment, written to the settings file and given to both panes' file lists. Anything else
//   (an empty text, a folder that cannot be made, an existing file) changes nothing, silently.
// - Code 2 opens the user's terminal (what "COMMAND.COM" stands for) in KORVA's current folder.
//   A failed start is silent.
// - Code 3 starts KORVA afresh, the closest a user on Linux wants to the old restart of the
//   desktop: every window of the program is asked to close (the main window asks the close
//   guards of the environment, so a running copy or sample run may refuse; nothing happens
//   then), then a new KORVA is started from the program folder, which reads its settings anew,
//   and this one ends.

class FilePane;

enum class SystemCode : int {
    SampleFolder = 1,
    DosPrompt = 2,
    Restart = 3,
};

void SystemCommand(SystemCode code, FilePane& pane);

// Code 1 alone: true when the sample folder was set (also to the value it had).
bool ChooseSampleFolder(FilePane& pane);

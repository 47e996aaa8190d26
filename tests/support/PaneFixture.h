#pragma once

// PaneFixture: a test environment on a temporary KORVA home, as a started program has it (the
// settings file with its first-run defaults, the program and sample folders, the picture strip),
// and one or two file panes in a host window, handing up to a recording pane host, laid out as
// the frame would lay them out after its first sizing. The panes are made after the fixture's
// drives and files so that their drive lists hold those drives:
//
//     PaneFixture f;
//     f.home.AddFile("C:/A/X.TXT");
//     FilePane& pane = f.MakePane(1);
//     ChangeFolder(pane, "C:\\A");

#include "panes/FilePane.h"
#include "support/RecordingPaneHost.h"
#include "support/TempKorvaHome.h"
#include "support/TestEnvironment.h"

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

struct PaneFixture {
    PaneFixture();
    ~PaneFixture();

    // A pane numbered `number` in its own shown host window of the given client size, in
    // `environment`, handing up to `recorder`.
    FilePane& MakePane(int number, int width = 700, int height = 500);
    // The same, handing up to `paneHost`.
    FilePane& MakePane(int number, PaneHost& paneHost, int width = 700, int height = 500);
    // The same in another environment (the application's, for the tests of the application).
    FilePane& MakePane(int number, KorvaEnvironment& paneEnvironment, PaneHost& paneHost,
        int width = 700, int height = 500);

    // The names (name and extension, "." and ".." included) of the entries a list shows, in
    // order.
    static std::vector<std::string> Names(OwnerDrawList& list);
    // The texts of a list's items, in order.
    static std::vector<std::string> Items(const OwnerDrawList& list);
    // The index of the entry named `name` (name and extension) in a file list, or -1.
    static int IndexOf(OwnerDrawList& list, const std::string& name);
    // A point on the name of item `index` of a file list, right of its icon square (a press there
    // moves the caret and leaves the selection).
    static QPoint OnName(OwnerDrawList& list, int index);

    TempKorvaHome home;
    RecordingPaneHost recorder;
    std::unique_ptr<platform::Bitmap> strip;
    TestEnvironment environment;
    std::vector<std::unique_ptr<QWidget>> hosts;
};

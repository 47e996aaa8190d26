#include "fileops/ScriptedCopyLoopControl.h"

#include <gtest/gtest.h>

namespace {

using Error = ScriptedCopyLoopControl::Error;
using StatusLine = ScriptedCopyLoopControl::StatusLine;

// Drives a control as the copy engine does: through the interface alone.
TEST(ScriptedCopyLoopControl, AnswersConflictsInOrderAndSkipsOnceTheScriptIsUsedUp)
{
    ScriptedCopyLoopControl script({ ConflictAnswer::Replace, ConflictAnswer::Skip });
    CopyLoopControl& control = script;
    EXPECT_EQ(control.OverwriteOnConflict("C:\\A\\X.TXT"), ConflictAnswer::Replace);
    EXPECT_EQ(control.OverwriteOnConflict("C:\\A\\Y.TXT"), ConflictAnswer::Skip);
    EXPECT_EQ(control.OverwriteOnConflict("C:\\A\\Z.TXT"), ConflictAnswer::Skip)
        << "nothing is overwritten without an answer";
    EXPECT_EQ(script.Conflicts(),
        (std::vector<std::string> { "C:\\A\\X.TXT", "C:\\A\\Y.TXT", "C:\\A\\Z.TXT" }));
}

TEST(ScriptedCopyLoopControl, KeepsErrorsAndProgressAndStopsAtTheScriptedCheck)
{
    ScriptedCopyLoopControl script;
    script.CancelAtCheck(2);
    CopyLoopControl& control = script;
    control.UpdateStatusLine(1, "C:\\A\\X.TXT");
    control.UpdateStatusLine(2, "   --->");
    control.UpdateProgress(0);
    EXPECT_FALSE(control.UserCancelled());
    control.UpdateProgress(50);
    EXPECT_TRUE(control.UserCancelled());
    EXPECT_TRUE(control.UserCancelled()) << "a stopped copy stays stopped";
    control.FileError(CopyError::DiskFull, "C:\\A\\X.TXT", "D:\\X.TXT");
    control.FileError(CopyError::FolderExists, "D:\\PHOTO", "");

    EXPECT_EQ(script.StatusLines(),
        (std::vector<StatusLine> { { 1, "C:\\A\\X.TXT" }, { 2, "   --->" } }));
    EXPECT_EQ(script.Progress(), (std::vector<int> { 0, 50 }));
    EXPECT_EQ(script.CancelChecks(), 3);
    EXPECT_EQ(script.Errors(),
        (std::vector<Error> { { CopyError::DiskFull, "C:\\A\\X.TXT", "D:\\X.TXT" },
            { CopyError::FolderExists, "D:\\PHOTO", "" } }));
    EXPECT_TRUE(script.Conflicts().empty());

    ScriptedCopyLoopControl never;
    for (int check = 0; check < 3; ++check)
        EXPECT_FALSE(never.UserCancelled()) << "no cancellation unless scripted";
}

} // namespace

#include "samples/SampleStore.h"

#include "images/CDib.h"
#include "panes/FilePane.h"
#include "platform/Bitmap.h"
#include "platform/MessageBox.h"
#include "samples/SampleStrip.h"
#include "samples/StoreRegister.h"
#include "support/SampleFixture.h"

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// The colour of cube index i.
QRgb CubeColour(int i)
{
    return qRgb(i / 36 * 51, i / 6 % 6 * 51, i % 6 * 51);
}

using SampleStoreTest = SampleFixture;

TEST_F(SampleStoreTest, ANormalFolderKeepsItsStoreBesideItsFiles)
{
    panes.home.AddFolder("C:/PHOTO");
    Open("C:\\PHOTO");
    EXPECT_FALSE(store->CdMode());
    EXPECT_EQ(store->Paths(StoreUse::Load).strip, "C:\\PHOTO\\TAVREN.BMS");
    EXPECT_EQ(store->Paths(StoreUse::Build).index, "C:\\PHOTO\\TAVREN.TXT");
    EXPECT_EQ(store->SampleFilePath("CAT"), "C:\\PHOTO\\CAT.SMP");
    Open("C:\\");
    EXPECT_EQ(store->Paths(StoreUse::Load).strip, "C:\\TAVREN.BMS");
}

TEST_F(SampleStoreTest, DiscsGetNumberedFoldersAndTheirFoldersNumberedStores)
{
    panes.home.AddDrive('E', platform::kDriveRemote);
    panes.home.AddFolder("E:/PICS/A");
    Open("E:\\PICS\\A");
    ASSERT_TRUE(store->CdMode());
    EXPECT_EQ(store->DiscFolder(), "C:\\KORVA\\TAVREN\\CD0000");
    EXPECT_TRUE(std::filesystem::is_directory(panes.home.Native("C:/KORVA/TAVREN/CD0000")));
    EXPECT_TRUE(store->Paths(StoreUse::Load).Empty()) << "not registered yet";
    EXPECT_EQ(store->SampleFilePath("CAT"), "C:\\KORVA\\TAVREN\\CD0000\\CAT.SMP");
    EXPECT_EQ(store->Paths(StoreUse::Build).strip, "C:\\KORVA\\TAVREN\\CD0000\\L0000.BMS");
    EXPECT_EQ(LookUpRegister("C:\\KORVA\\TAVREN\\CD0000\\DR.SRC", "\\PICS\\A"), 0);
    Open("E:\\PICS");
    EXPECT_EQ(store->Paths(StoreUse::Build).index, "C:\\KORVA\\TAVREN\\CD0000\\L0001.TXT");

    // The same disc under another letter finds the same folder and store; another disc gets the
    // next folder.
    panes.home.MapDrive('F', panes.home.Native("E:/"), platform::kDriveRemote);
    Open("F:\\PICS\\A");
    EXPECT_EQ(store->Paths(StoreUse::Load).strip, "C:\\KORVA\\TAVREN\\CD0000\\L0000.BMS");
    panes.home.AddDrive('G', platform::kDriveRemote);
    panes.home.AddFolder("G:/OTHER");
    Open("G:\\OTHER");
    EXPECT_EQ(store->DiscFolder(), "C:\\KORVA\\TAVREN\\CD0001");

    // A disc without folders has no key and so no store.
    panes.home.AddDrive('H', platform::kDriveRemote);
    Open("H:");
    EXPECT_EQ(store->DiscFolder(), "");
    EXPECT_TRUE(store->Paths(StoreUse::Build).Empty());
}

TEST_F(SampleStoreTest, AnUnwritableSampleFolderIsReportedOnceAndThePaneGoesOnWithoutSamples)
{
    panes.environment.sampleFolder = "C:\\KORVA\\BLOCKED";
    panes.home.AddFile("C:/KORVA/BLOCKED", FixtureFile().Content("x"));
    panes.home.AddDrive('E', platform::kDriveRemote);
    panes.home.AddFolder("E:/PICS");
    panes.home.AddFile("E:/PICS/CAT.BMP");
    platform::ScopedModalAnswerer boxes;
    pane->SetDisplayMode(0);
    Open("E:\\PICS");
    Open("E:");
    Open("E:\\PICS");
    ASSERT_EQ(boxes.Questions().size(), 1u);
    EXPECT_NE(boxes.Questions()[0].text.find("C:\\KORVA\\BLOCKED"), std::string::npos);
    EXPECT_EQ(store->DiscFolder(), "");
    EXPECT_EQ(PaneFixture::Names(pane->FileList()).back(), "CAT.BMP");
    EXPECT_EQ(pane->FileList().Samples(), nullptr);
}

TEST_F(SampleStoreTest, PictureCellsDrawTheBandOfTheFirstIndexLineOfTheirName)
{
    panes.home.AddFolder("C:/P");
    for (const char* name : { "A.BMP", "B.JPG", "C.BMP", "D.TXT" })
        panes.home.AddFile(std::string("C:/P/") + name);
    // Index lines beyond the three bands name bands outside the strip; C is one of them.
    WriteStore(panes.home.Native("C:/P/TAVREN.BMS"), panes.home.Native("C:/P/TAVREN.TXT"), 3,
        "B\r\nA\r\nA\r\nX\r\nC\r\n");
    pane->SetDisplayMode(0);
    Open("C:\\P");
    OwnerDrawList& list = pane->FileList();
    EXPECT_EQ(list.SampleNames(), (std::vector<std::string> { "B", "A", "A", "X", "C" }));
    ASSERT_NE(list.Samples(), nullptr);
    EXPECT_EQ(list.Samples()->Count(), 3);

    const QImage image = GrabList();
    // Cells of 160 x 120; a sample centred at (5, 5) of its cell.
    EXPECT_EQ(image.pixel(CellOf("A.BMP") + QPoint(5 + 75, 5 + 45)), CubeColour(2)) << "band 1";
    EXPECT_EQ(image.pixel(CellOf("B.JPG") + QPoint(5, 5)), CubeColour(1)) << "band 0";
    const QPoint c = CellOf("C.BMP");
    EXPECT_EQ(image.pixel(c + QPoint(80, 50)), image.pixel(c + QPoint(4, 50)))
        << "C's band lies outside the strip";
}

TEST_F(SampleStoreTest, EveryBandOfAStoreOfManyBandsDraws)
{
    panes.home.AddFolder("C:/P");
    std::string lines;
    for (int k = 0; k < 400; ++k)
        lines += "F" + std::to_string(k) + "\r\n";
    WriteStore(
        panes.home.Native("C:/P/TAVREN.BMS"), panes.home.Native("C:/P/TAVREN.TXT"), 400, lines);
    panes.home.AddFile("C:/P/F399.BMP");
    pane->SetDisplayMode(0);
    Open("C:\\P");
    ASSERT_NE(pane->FileList().Samples(), nullptr);
    EXPECT_EQ(pane->FileList().Samples()->Count(), 400) << "36,000 rows, more than a bitmap holds";
    const QImage image = GrabList();
    EXPECT_EQ(image.pixel(CellOf("F399.BMP") + QPoint(80, 50)), CubeColour(400 % 256));
}

TEST_F(SampleStoreTest, TextModesLoadNoStoreAndDamagedStoresLeaveNoSamples)
{
    panes.home.AddFolder("C:/P");
    panes.home.AddFile("C:/P/A.BMP");
    WriteStore(
        panes.home.Native("C:/P/TAVREN.BMS"), panes.home.Native("C:/P/TAVREN.TXT"), 1, "A\r\n");
    Open("C:\\P");
    EXPECT_EQ(pane->FileList().Samples(), nullptr) << "a text mode";
    EXPECT_EQ(store->LoadStore(pane->FileList().Data(), "C:\\P"), 0);

    pane->SetDisplayMode(1);
    ASSERT_NE(pane->FileList().Samples(), nullptr);
    EXPECT_EQ(pane->FileList().Samples()->Count(), 1);
    std::filesystem::remove(panes.home.Native("C:/P/TAVREN.TXT"));
    EXPECT_EQ(store->LoadStore(pane->FileList().Data(), "C:\\P"), -1);
    EXPECT_EQ(pane->FileList().Samples(), nullptr);

    panes.home.AddFile("C:/P/TAVREN.TXT", FixtureFile().Content("A\r\n"));
    panes.home.AddFile("C:/P/TAVREN.BMS", FixtureFile().Content("not a bitmap"));
    platform::ScopedModalAnswerer boxes;
    EXPECT_EQ(store->LoadStore(pane->FileList().Data(), "C:\\P"), -1);
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string> { CDib::kInvalidFileMessage }));
}

// A file is marked as soon as it may have changed since its strip was written: written later, or
// put in its place later with an older modification time (mv, cp -p, unzip keep it), which moves
// its change time all the same. Only a file untouched since is not.
TEST_F(SampleStoreTest, PicturesChangedSinceTheirStripAreMarkedInTheIconSquare)
{
    panes.home.AddFolder("C:/P");
    panes.home.AddFile("C:/P/OLD.BMP");
    panes.home.AddFile("C:/P/NEW.BMP");
    panes.home.AddFile("C:/P/MOVED.BMP");
    panes.home.AddFile("C:/SPARE.BMP");
    const auto before = std::filesystem::last_write_time(panes.home.Native("C:/SPARE.BMP"));
    LetTheClockTick();
    WriteStore(panes.home.Native("C:/P/TAVREN.BMS"), panes.home.Native("C:/P/TAVREN.TXT"), 3,
        "NEW\r\nOLD\r\nMOVED\r\n");
    const auto stripTime = std::filesystem::last_write_time(panes.home.Native("C:/P/TAVREN.BMS"));
    LetTheClockTick();
    std::filesystem::last_write_time(
        panes.home.Native("C:/P/NEW.BMP"), stripTime + std::chrono::milliseconds(20));
    std::filesystem::rename(panes.home.Native("C:/SPARE.BMP"), panes.home.Native("C:/P/MOVED.BMP"));
    ASSERT_LT(std::filesystem::last_write_time(panes.home.Native("C:/P/MOVED.BMP")), stripTime);
    ASSERT_EQ(std::filesystem::last_write_time(panes.home.Native("C:/P/MOVED.BMP")), before);
    pane->SetDisplayMode(0);
    Open("C:\\P");
    OwnerDrawList& list = pane->FileList();
    EXPECT_TRUE(list.IsSampleStale("NEW.BMP"));
    EXPECT_TRUE(list.IsSampleStale("MOVED.BMP"));
    EXPECT_FALSE(list.IsSampleStale("OLD.BMP"));

    // The old sample still shows, with the mark in the icon square (0, 102)-(20, 120).
    const QImage image = GrabList();
    EXPECT_EQ(image.pixel(CellOf("NEW.BMP") + QPoint(80, 50)), CubeColour(1));
    EXPECT_EQ(image.pixel(CellOf("NEW.BMP") + QPoint(10, 110)), qRgb(255, 204, 0));
    EXPECT_EQ(image.pixel(CellOf("MOVED.BMP") + QPoint(10, 110)), qRgb(255, 204, 0));
    EXPECT_NE(image.pixel(CellOf("OLD.BMP") + QPoint(10, 110)), qRgb(255, 204, 0));
}

// A line given after the folder read (a file renamed in the pane) carries no times of that read:
// its file is judged by the times it has when the picture mode comes, by the same rule. A file
// renamed onto a banded name after the strip was written moved its change time.
TEST_F(SampleStoreTest, ARenamedFileIsJudgedByItsOwnTimes)
{
    panes.home.AddFolder("C:/P");
    panes.home.AddFile("C:/P/OLD.BMP");
    panes.home.AddFile("C:/P/SPARE.BMP");
    LetTheClockTick();
    WriteStore(panes.home.Native("C:/P/TAVREN.BMS"), panes.home.Native("C:/P/TAVREN.TXT"), 2,
        "NEW\r\nOLD\r\n");
    LetTheClockTick();
    Open("C:\\P");
    OwnerDrawList& list = pane->FileList();
    const std::vector<std::string> names = PaneFixture::Names(list);
    const int spare = int(std::find(names.begin(), names.end(), "SPARE.BMP") - names.begin());
    ASSERT_LT(spare, list.GetCount());
    std::filesystem::rename(panes.home.Native("C:/P/SPARE.BMP"), panes.home.Native("C:/P/NEW.BMP"));
    std::string line(list.GetText(spare));
    line.replace(line.find("SPARE    "), 9, "NEW      ");
    list.SetItemText(spare, line);
    pane->SetDisplayMode(0);
    EXPECT_TRUE(list.IsSampleStale("NEW.BMP"));
    EXPECT_FALSE(list.IsSampleStale("OLD.BMP"));
}

} // namespace

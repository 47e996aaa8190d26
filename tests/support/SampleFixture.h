#pragma once

// SampleFixture: a file pane with its sample store and a host window of the plug-in host's
// shape, on a temporary KORVA home. The host's plug-in decodes ".GIF" files, which the fixtures
// fill with BMP data, so that plug-in pictures can be made without plug-ins; it counts its
// decodes, and a test may make its cancel flag read set when it likes.

#include "images/CDib.h"
#include "images/SampleReduction.h"
#include "panes/ChangeFolder.h"
#include "platform/DosFs.h"
#include "platform/FileIo.h"
#include "platform/Window.h"
#include "samples/SampleHostWindow.h"
#include "samples/SampleStore.h"
#include "samples/SampleStrip.h"
#include "samples/SampleWork.h"
#include "support/BmpFixture.h"
#include "support/PaneFixture.h"

#include <QCoreApplication>
#include <QImage>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

class TestSampleHost : public SampleHostWindow {
public:
    TestSampleHost() { window_.resize(370, 192); }

    platform::Window& Window() override { return window_; }
    platform::Rect PictureFrame() const override { return { 50, 20, 200, 110 }; }
    void ShowForRun() override
    {
        ++runs;
        window_.show();
    }
    void HideAfterRun() override { window_.hide(); }
    bool CancelFlag() const override { return cancelWhen && cancelWhen(); }
    void ClearCancelFlag() override { cancelWhen = nullptr; }
    bool HasDecoder(std::string_view extension) const override { return extension == ".GIF"; }
    SampleDecode DecodeToCube(std::string_view extension, const std::string& nativePath,
        platform::Size frame, CDib& reduced) override
    {
        ++decodes;
        if (extension != ".GIF")
            return SampleDecode::Failed;
        std::FILE* file = std::fopen(nativePath.c_str(), "rb");
        if (!file)
            return SampleDecode::Failed;
        // Like a plug-in, the decoder refuses what is not its format without a message; a file
        // that begins with "TL" stands for a picture too large for a sample.
        char signature[2] = {};
        const bool read = std::fread(signature, 1, 2, file) == 2;
        if (!read || signature[0] != 'B' || signature[1] != 'M') {
            std::fclose(file);
            return read && signature[0] == 'T' && signature[1] == 'L' ? SampleDecode::TooLarge
                                                                      : SampleDecode::Failed;
        }
        CDib picture;
        const bool loaded = picture.LoadFromFile(file);
        std::fclose(file);
        return loaded && ReduceForSample(picture, frame, reduced) ? SampleDecode::Made
                                                                  : SampleDecode::Failed;
    }

    std::function<bool()> cancelWhen;
    std::atomic<int> decodes { 0 };
    int runs = 0;

private:
    platform::Window window_;
};

// A 24-bit BMP of one colour.
inline std::vector<std::uint8_t> SolidBmp(
    int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    BmpRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.pixels = Uniform24(width, height, blue, green, red);
    return recipe.Bytes();
}

// A strip of `bands` bands of 150 x 90, band k filled with cube index `first` + k, written as
// the store of a folder with the index `lines`, both at native paths.
inline void WriteStore(const std::string& strip, const std::string& index, int bands,
    const std::string& lines, int first = 1)
{
    CDib picture;
    ASSERT_TRUE(InitSampleStrip(picture, bands, 150, 90));
    for (int k = 0; k < bands; ++k) {
        CDib band;
        ASSERT_TRUE(band.InitCubePicture(150, 90));
        std::fill(band.Bits(), band.Bits() + band.PixelBytes(), std::uint8_t(first + k));
        ASSERT_TRUE(PlaceSample(picture, k, bands, band));
    }
    ASSERT_EQ(picture.SaveToNativePath(strip), CDib::SaveResult::Saved);
    std::ofstream(index, std::ios::binary) << lines;
}

struct SampleFixture : ::testing::Test {
    SampleFixture()
    {
        pane = &panes.MakePane(1);
        store = std::make_unique<SampleStore>(panes.environment, pane->FileList());
    }

    SampleWork Work(unsigned threads = 1) { return SampleWork { *pane, *store, &host, threads }; }

    void AddPicture(const std::string& fixturePath, int width, int height, std::uint8_t red,
        std::uint8_t green, std::uint8_t blue)
    {
        const std::vector<std::uint8_t> bytes = SolidBmp(width, height, red, green, blue);
        panes.home.AddFile(
            fixturePath, FixtureFile().Content(std::string(bytes.begin(), bytes.end())));
    }

    void Open(std::string_view folder) { ChangeFolder(*pane, folder); }

    // Waits until the file system's clock has moved on, so that whatever is written next (a
    // strip) is newer than every file changed so far: the file system may give writes in quick
    // succession one time, and a file of the same time as its strip counts as changed since.
    void LetTheClockTick()
    {
        const std::string probe = panes.home.Root() + "/clock";
        std::ofstream(probe) << "tick";
        const platform::FileTime start = platform::GetNativeStatus(probe).changed;
        while (platform::GetNativeStatus(probe).changed <= start) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::ofstream(probe) << "tick";
        }
    }

    // What the file list shows.
    QImage GrabList()
    {
        pane->FileList().show();
        QCoreApplication::processEvents();
        return pane->FileList().grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The top-left corner of the cell of the entry `name` ("CAT.BMP") in the file list.
    QPoint CellOf(const std::string& name)
    {
        OwnerDrawList& list = pane->FileList();
        const std::vector<std::string> names = PaneFixture::Names(list);
        const auto found = std::find(names.begin(), names.end(), name);
        EXPECT_NE(found, names.end()) << name;
        const platform::Rect cell
            = list.Geometry().ItemRect(static_cast<int>(found - names.begin()), list.GetTopIndex());
        return { cell.left, cell.top };
    }

    PaneFixture panes;
    TestSampleHost host;
    FilePane* pane = nullptr;
    std::unique_ptr<SampleStore> store;
};

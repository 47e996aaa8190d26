// korva-tool store on a folder of the Japanese computer formats: one picture each of MAG, Pi,
// PIC, PIC2 and Q4 gets its band through the plug-ins of the program folder, and a ".Q4" file
// that is no Q4 picture gets none.
#include "support/KorvaToolRun.h"
#include "support/RetroEncoders.h"

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace {

void Write(const QString& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(RetroStore, EachFormatGetsItsBand)
{
    QTemporaryDir home;
    QDir(home.path()).mkpath("old");
    const QString old = home.filePath("old");
    std::ofstream(home.filePath("drives.ini").toStdString())
        << "[Drives]\nP=3," << old.toStdString() << "\n";
    const IndexedPicture checker = CheckerPicture(64, 40, 16, 4);
    RetroPicture colours { .width = 64, .height = 40, .colours = {}, .pixels = {} };
    for (int i = 0; i < 64 * 40; ++i)
        colours.pixels.insert(colours.pixels.end(), { 255, std::uint8_t(i % 64 * 4), 0 });
    Write(old + "/A.MAG", EncodeMag(checker));
    Write(old + "/B.PI", EncodePi(checker));
    Write(old + "/C.PIC", EncodePicIndexed(GradientPicture(64, 40)));
    Write(old + "/D.P2", EncodeP2(colours, 24, "P2SS"));
    Write(old + "/E.Q4", EncodeQ4(Q4TestPicture()));
    Write(old + "/F.Q4", { 'X', 'L', 'D', '4', 0, 0, 0, 0, 0, 0, 0, 'M', 'A', 'J', 'Y', 'O' });

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", home.path());
    environment.insert("KORVA_HOME", home.path());
    environment.insert("HOME", home.path());
    const ToolRun run = RunTool({ "store", "P:\\" }, environment);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::istringstream out(run.out);
    std::string line;
    std::set<std::string> bands;
    std::vector<std::string> heads;
    while (std::getline(out, line)) {
        if (line.rfind("band ", 0) == 0)
            bands.insert(line.substr(line.rfind(' ') + 1));
        else
            heads.push_back(line);
    }
    EXPECT_EQ(bands, (std::set<std::string> { "A", "B", "C", "D", "E" }));
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[0], "strip P:\\TAVREN.BMS 5");
    EXPECT_EQ(heads[1], "index P:\\TAVREN.TXT 5");
}

} // namespace

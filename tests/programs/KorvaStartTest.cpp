// What korva's start loads: each library the program links is loaded, and its symbols bound,
// before the first window can be drawn.
#include <QProcess>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// korva links Qt and what its first window needs, nothing that only comes into use after it: GIO,
// which reads desktop entries, is loaded when the first is read, and the decoders belong to
// the plug-ins, which load after the first paint.
TEST(KorvaStart, TheProgramLinksNoLibraryThatOnlyALaterStepNeeds)
{
    const char* folder = std::getenv("KORVA_PROGRAM_DIR");
    ASSERT_NE(folder, nullptr);
    QProcess readelf;
    readelf.start("readelf", { "--dynamic", QString(folder) + "/korva" });
    ASSERT_TRUE(readelf.waitForFinished(30000));
    const std::string needed = readelf.readAllStandardOutput().toStdString();
    EXPECT_NE(needed.find("libQt6Widgets"), std::string::npos) << needed;
    for (const char* later : { "libgio", "libgobject", "libavformat", "libavcodec", "libswscale",
             "libtiff", "libwebp", "libjpeg", "libgif" })
        EXPECT_EQ(needed.find(later), std::string::npos) << later << " in\n" << needed;
}

} // namespace

#include "dialogs/NameDialog.h"

#include "platform/Text.h"
#include "support/TestEnvironment.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using platform::Cp932FromUtf8;

TEST(NameDialogTest, ValueGoesInAndComesBackOnOkOnly)
{
    const struct {
        int answer;
        const char* typed;
        int result;
        const char* value;
    } cases[] = {
        { platform::IDOK, "DOG.JPG", platform::IDOK, "DOG.JPG" },
        { platform::IDOK, "", platform::IDOK, "" },
        { platform::IDOK, "\x95\x5C.TXT", platform::IDOK, "\x95\x5C.TXT" }, // cp932 kept
        { platform::IDCANCEL, "DOG.JPG", platform::IDCANCEL, "CAT.JPG" },
        { 999, "DOG.JPG", platform::IDCANCEL, "CAT.JPG" }, // a click that ends nothing
    };
    TestEnvironment environment;
    for (const auto& c : cases) {
        platform::ScopedModalAnswerer answer(
            { { .button = c.answer, .typed = { { kNameEditId, c.typed } } } });
        std::string value = "CAT.JPG";
        EXPECT_EQ(AskName(environment, nullptr, value, "NEW NAME"), c.result) << c.typed;
        ASSERT_EQ(answer.Questions().size(), 1u);
        EXPECT_EQ(answer.Questions()[0].edits.at(kNameEditId), "CAT.JPG");
        EXPECT_EQ(answer.Questions()[0].text, "NEW NAME") << "the painted prompt is the question";
        EXPECT_EQ(value, c.value) << c.typed;
    }
}

TEST(NameDialogTest, TheDialogOpenFlagIsSetWhileTheDialogRuns)
{
    TestEnvironment environment;
    for (const int button : { platform::IDOK, platform::IDCANCEL }) {
        bool openMeanwhile = false;
        platform::ScopedModalAnswerer answer([&](const platform::ModalQuestion&) {
            openMeanwhile = environment.DialogOpen();
            return button;
        });
        std::string value = "CAT.JPG";
        AskName(environment, nullptr, value);
        EXPECT_TRUE(openMeanwhile) << button;
        EXPECT_FALSE(environment.DialogOpen()) << button;
    }
}

TEST(NameDialogTest, TemplateInPixels)
{
    TestEnvironment environment;
    NameDialog dialog(environment, nullptr, "A.TXT");
    EXPECT_EQ(platform::ToCp932(dialog.windowTitle()), Cp932FromUtf8("名前変更ダイアログ"));
    EXPECT_EQ(dialog.size(), QSize(370, 108));
    const struct {
        int id;
        QRect place;
        const char* text;
    } controls[] = {
        { kNameEditId, QRect(28, 24, 306, 24), "" },
        { platform::IDOK, QRect(140, 70, 100, 20), "OK" },
        { platform::IDCANCEL, QRect(254, 70, 100, 20), "ｷｬﾝｾﾙ" },
    };
    for (const auto& c : controls) {
        QWidget* item = dialog.Item(c.id);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(item->geometry(), c.place) << c.id;
        if (c.id != kNameEditId) {
            EXPECT_EQ(
                platform::ToCp932(static_cast<QPushButton*>(item)->text()), Cp932FromUtf8(c.text));
        }
    }
    EXPECT_TRUE(static_cast<QPushButton*>(dialog.Item(platform::IDOK))->isDefault());
}

TEST(NameDialogTest, OpensTopmostWithTheFocusInTheField)
{
    bool topmost = false;
    bool focused = false;
    platform::ScopedModalAnswerer answer([&](const platform::ModalQuestion& question) {
        const platform::Dialog& dialog = *question.dialog;
        topmost = dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        focused = dialog.focusWidget() == dialog.Item(kNameEditId);
        return platform::IDCANCEL;
    });
    TestEnvironment environment;
    NameDialog dialog(environment, nullptr);
    dialog.DoModal();
    EXPECT_TRUE(topmost);
    EXPECT_TRUE(focused);
}

// The painted client area: background, a three-pixel border, the prompt at (10, 5).
class NameDialogPaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        environment.SetColour(ColourRole::Background, platform::Rgb(0, 0, 255));
        environment.SetColour(ColourRole::Border, platform::Rgb(255, 0, 0));
        environment.SetColour(ColourRole::Text, platform::Rgb(0, 255, 0));
    }

    static int CountIn(const QImage& image, QRect area, QRgb colour)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixel(x, y) == colour;
        return count;
    }

    TestEnvironment environment;
};

TEST_F(NameDialogPaintTest, BorderBackgroundAndPrompt)
{
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    const QRgb green = qRgb(0, 255, 0);
    const QRect promptArea(10, 5, 120, 16);
    for (const char* prompt : { "", "NEW NAME" }) {
        NameDialog dialog(environment, nullptr, "", prompt);
        const QImage image = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int w = image.width();
        const int h = image.height();
        for (int ring = 0; ring < 3; ++ring) {
            EXPECT_EQ(image.pixel(ring, h / 2), red) << ring;
            EXPECT_EQ(image.pixel(w - 1 - ring, h / 2), red) << ring;
            EXPECT_EQ(image.pixel(w / 2, ring), red) << ring;
            EXPECT_EQ(image.pixel(w / 2, h - 1 - ring), red) << ring;
        }
        EXPECT_EQ(image.pixel(3, h / 2), blue);
        EXPECT_EQ(image.pixel(8, 8), blue);
        if (*prompt) {
            EXPECT_GT(CountIn(image, promptArea, green), 20) << prompt;
            EXPECT_EQ(CountIn(image, QRect(0, 0, w, 5), green), 0); // nothing above (10, 5)
        } else {
            EXPECT_EQ(CountIn(image, promptArea, blue), promptArea.width() * promptArea.height());
        }
    }
}

} // namespace

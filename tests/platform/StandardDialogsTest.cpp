#include "platform/ColourDialog.h"
#include "platform/FontDialog.h"
#include "platform/Text.h"

#include <QColorDialog>
#include <QFontDialog>
#include <gtest/gtest.h>

namespace {

using platform::IDCANCEL;
using platform::IDOK;
using platform::ModalQuestion;

platform::LogFont Gothic(int height)
{
    platform::LogFont record;
    record.height = static_cast<std::int16_t>(height);
    record.weight = 400;
    record.underline = 1;
    record.escapement = 900;
    record.charSet = 128;
    record.outPrecision = 3;
    record.clipPrecision = 2;
    record.quality = 1;
    record.pitchAndFamily = 49;
    record.SetFaceName(platform::Cp932FromUtf8("ＭＳ ゴシック"));
    return record;
}

TEST(ColourDialog, GivesThePickedColourOnOkAndNothingOnCancel)
{
    {
        platform::ScopedModalAnswerer answerer([](const ModalQuestion& question) {
            EXPECT_NE(qobject_cast<QColorDialog*>(question.standard), nullptr);
            EXPECT_FALSE(platform::SetDialogFont(question, QStringLiteral("IPAGothic"), 12));
            platform::SetDialogColour(question, platform::Rgb(1, 2, 3));
            return IDOK;
        });
        EXPECT_EQ(platform::ChooseColourDialog(nullptr), platform::Rgb(1, 2, 3));
        // The question is kept without the dialog, which is gone.
        EXPECT_EQ(answerer.Questions().at(0).standard, nullptr);
    }
    {
        platform::ScopedModalAnswerer answerer;
        EXPECT_EQ(
            platform::ChooseColourDialog(nullptr, platform::Rgb(9, 8, 7)), platform::Rgb(9, 8, 7));
    }
    platform::ScopedModalAnswerer cancel({ { IDCANCEL } });
    EXPECT_EQ(platform::ChooseColourDialog(nullptr), std::nullopt);
}

TEST(FontDialog, ListsTheFixedPitchFamiliesFirst)
{
    QStringList families;
    platform::ScopedModalAnswerer answerer([&](const ModalQuestion& question) {
        EXPECT_FALSE(platform::SetDialogColour(question, 0));
        families = platform::DialogFontFamilies(question);
        return IDCANCEL;
    });
    EXPECT_EQ(platform::ChooseFontDialog(nullptr, Gothic(-16)), std::nullopt);

    ASSERT_FALSE(families.isEmpty());
    EXPECT_TRUE(families.contains(QStringLiteral("IPAGothic")));
    const auto firstProportional
        = std::find_if_not(families.begin(), families.end(), platform::IsFixedPitchFamily);
    EXPECT_TRUE(std::all_of(firstProportional, families.end(), [](const QString& family) {
        return !platform::IsFixedPitchFamily(family);
    })) << families.join(", ").toStdString();
    EXPECT_TRUE(platform::IsFixedPitchFamily(QStringLiteral("IPAGothic")));
}

TEST(FontDialog, MapsTheChosenFontBackToARecord)
{
    struct Case {
        const char* what;
        QString family; // empty: leave the dialog as it opened
        int points;
        bool bold;
        platform::LogFont expected;
    };
    platform::LogFont same = Gothic(-16);
    platform::LogFont bigger = Gothic(-24);
    bigger.SetFaceName("DejaVu Sans Mono");
    bigger.weight = 700;
    platform::LogFont other = Gothic(16);
    other.SetFaceName("DejaVu Sans");
    other.pitchAndFamily = 0x22;
    const Case cases[] = {
        { "unchanged: the record as it was", {}, 0, false, same },
        { "a new size and bold: the character height", QStringLiteral("DejaVu Sans Mono"), 18, true,
            bigger },
        { "another family under its own name, size kept", QStringLiteral("DejaVu Sans"), 0, false,
            other },
    };
    for (const Case& c : cases) {
        platform::ScopedModalAnswerer answerer([&](const ModalQuestion& question) {
            if (!c.family.isEmpty())
                platform::SetDialogFont(question, c.family, c.points, c.bold);
            return IDOK;
        });
        const platform::LogFont start
            = c.expected.pitchAndFamily == 0x22 ? Gothic(16) : Gothic(-16);
        const auto chosen = platform::ChooseFontDialog(nullptr, start);
        ASSERT_TRUE(chosen) << c.what;
        EXPECT_EQ(chosen->FaceName(), c.expected.FaceName()) << c.what;
        EXPECT_EQ(chosen->height, c.expected.height) << c.what;
        EXPECT_EQ(chosen->weight, c.expected.weight) << c.what;
        EXPECT_EQ(chosen->pitchAndFamily, c.expected.pitchAndFamily) << c.what;
        // What the dialog has no control for stays.
        EXPECT_EQ(chosen->underline, 1) << c.what;
        EXPECT_EQ(chosen->escapement, 900) << c.what;
        EXPECT_EQ(chosen->charSet, 128) << c.what;
    }
}

} // namespace

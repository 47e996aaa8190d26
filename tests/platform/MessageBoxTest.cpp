#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(MessageBox, AnAnswererSeesEveryBoxAndGivesTheButton)
{
    ScopedModalAnswerer outer([](const ModalQuestion&) { return IDCANCEL; });
    EXPECT_EQ(MessageBox("first", "title", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
    {
        ScopedModalAnswerer inner(
            [](const ModalQuestion& request) { return request.style == MB_YESNO ? IDNO : IDOK; });
        EXPECT_EQ(MessageBox("second", {}, MB_YESNO), IDNO);
        EXPECT_EQ(MessageBox("third"), IDOK);
        EXPECT_EQ(inner.Texts(), (std::vector<std::string> { "second", "third" }));
    }
    // The outer answerer is back once the inner one is gone.
    EXPECT_EQ(MessageBox("fourth", {}, MB_OKCANCEL), IDCANCEL);
    ASSERT_EQ(outer.Questions().size(), 2u);
    EXPECT_EQ(outer.Questions()[0].caption, "title");
    EXPECT_EQ(outer.Questions()[0].style, std::uint32_t(MB_OKCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(outer.Questions()[1].text, "fourth");
}

// A box without a caption of its own is titled with the program's name, the application name
// the program gives Qt.
TEST(MessageBox, AnEmptyCaptionIsTheProgramsName)
{
    const QString before = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("KORVA"));
    ScopedModalAnswerer answers;
    MessageBox("Done.");
    MessageBox("Named.", "Tessmere");
    QCoreApplication::setApplicationName(before);
    ASSERT_EQ(answers.Questions().size(), 2u);
    EXPECT_EQ(answers.Questions()[0].caption, "KORVA");
    EXPECT_EQ(answers.Questions()[1].caption, "Tessmere");
}

TEST(MessageBox, TheAnswererIsAskedAboutTheBoxNotADialog)
{
    int dialogAnswers = 0;
    ScopedModalAnswerer boxes([&](const ModalQuestion& question) {
        dialogAnswers += question.dialog != nullptr;
        return IDCANCEL;
    });
    EXPECT_EQ(MessageBox("Q?", "Tessmere", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBox("Done.", "Tessmere"), IDOK);
    ASSERT_EQ(boxes.Questions().size(), 2u);
    EXPECT_EQ(boxes.Questions()[0].text, "Q?");
    EXPECT_EQ(boxes.Questions()[0].caption, "Tessmere");
    EXPECT_EQ(boxes.Questions()[0].style, static_cast<std::uint32_t>(MB_OKCANCEL));
    EXPECT_EQ(boxes.Questions()[1].style, static_cast<std::uint32_t>(MB_OK));
    EXPECT_EQ(dialogAnswers, 0);
}

TEST(MessageBox, TheAnswerIsAlwaysOneOfTheBoxsButtons)
{
    struct Case {
        std::uint32_t style;
        int answer;
        int result;
    } cases[] = {
        { MB_OK, IDOK, IDOK },
        { MB_OK, IDCANCEL, IDOK }, // a box with one button only says OK
        { MB_OK | MB_ICONHAND, IDNO, IDOK },
        { MB_OKCANCEL, IDOK, IDOK },
        { MB_OKCANCEL, IDCANCEL, IDCANCEL },
        { MB_OKCANCEL, IDYES, IDCANCEL },
        { MB_YESNO | MB_ICONQUESTION, IDYES, IDYES },
        { MB_YESNO, IDNO, IDNO },
        { MB_YESNO, IDCANCEL, IDNO }, // no Cancel to press: No
        { MB_YESNOCANCEL, IDNO, IDNO },
        { MB_YESNOCANCEL, IDOK, IDCANCEL },
    };
    for (const Case& c : cases) {
        ScopedModalAnswerer answer({ { .button = c.answer } });
        EXPECT_EQ(MessageBox("Insufficient memory to drop file(s).", "Tessmere", c.style), c.result)
            << "style " << c.style << " answered " << c.answer;
        ASSERT_EQ(answer.Questions().size(), 1u);
        EXPECT_EQ(answer.Questions()[0].text, "Insufficient memory to drop file(s).");
        EXPECT_EQ(answer.Questions()[0].caption, "Tessmere");
    }
}

TEST(MessageBox, SetAnswererReturnsTheOneItReplaces)
{
    int calls = 0;
    ModalAnswerer previous = SetModalAnswerer([&calls](const ModalQuestion&) {
        ++calls;
        return IDYES;
    });
    EXPECT_FALSE(previous); // no answerer outside a scope
    EXPECT_EQ(MessageBox("q", {}, MB_YESNO), IDYES);
    ModalAnswerer mine = SetModalAnswerer(std::move(previous));
    ASSERT_TRUE(mine);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ModalAnswererInstalled());
}

} // namespace

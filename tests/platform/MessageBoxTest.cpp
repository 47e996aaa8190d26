#include "platform/MessageBox.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(MessageBox, AnAnswererSeesEveryBoxAndGivesTheButton)
{
    ScopedMessageBoxAnswerer outer(IDCANCEL);
    EXPECT_EQ(MessageBox("first", "title", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
    {
        ScopedMessageBoxAnswerer inner([](const MessageBoxRequest& request) {
            return request.style == MB_YESNO ? IDNO : IDOK;
        });
        EXPECT_EQ(MessageBox("second", {}, MB_YESNO), IDNO);
        EXPECT_EQ(MessageBox("third"), IDOK);
        EXPECT_EQ(inner.Texts(), (std::vector<std::string> { "second", "third" }));
    }
    // The outer answerer is back once the inner one is gone.
    EXPECT_EQ(MessageBox("fourth"), IDCANCEL);
    ASSERT_EQ(outer.Requests().size(), 2u);
    EXPECT_EQ(outer.Requests()[0].caption, "title");
    EXPECT_EQ(outer.Requests()[0].style, std::uint32_t(MB_OKCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(outer.Requests()[1].text, "fourth");
}

TEST(MessageBox, SetAnswererReturnsTheOneItReplaces)
{
    int calls = 0;
    MessageBoxAnswerer previous = SetMessageBoxAnswerer([&calls](const MessageBoxRequest&) {
        ++calls;
        return IDYES;
    });
    EXPECT_FALSE(previous); // no answerer outside a scope
    EXPECT_EQ(MessageBox("q", {}, MB_YESNO), IDYES);
    MessageBoxAnswerer mine = SetMessageBoxAnswerer(std::move(previous));
    ASSERT_TRUE(mine);
    EXPECT_EQ(calls, 1);
}

} // namespace

// The 8.3 alias rules and DOS wildcard matching, without a file system.
#include "platform/DosFs.h"
#include "platform/ShortNames.h"
#include "platform/Text.h"

#include <gtest/gtest.h>
#include <set>

using platform::MakeShortNames;
using platform::MatchesDosWildcard;

namespace {

std::string Sjis(const char* utf8)
{
    return platform::Cp932FromUtf8(utf8);
}

// Aliases of a folder with no birth times known (numbering falls back to name order).
std::vector<std::string> Aliases(const std::vector<std::string>& names)
{
    return MakeShortNames(names, nullptr);
}

TEST(DosShortNames, ValidShortNames)
{
    struct Case {
        std::string name;
        bool valid;
    } cases[] = {
        { "README", true }, { "readme.txt", true }, { "ABCDEFGH.IJK", true },
        { "ABCDEFGHI", false }, // nine name bytes
        { "A.BCDE", false }, // four extension bytes
        { "A.B.C", false }, { ".PROFILE", false }, { "ABC.", false }, { "A B", false },
        { "A+B", false }, { "FOO~1.TXT", true }, { "$#&!-@^_.{}", true }, { ".", false },
        { "..", false }, { Sjis("ソフト.TXT"), true }, // 0x83 0x5C: the trail byte is no backslash
        { Sjis("日本語のﾌｧｲﾙ"), false }, // 12 bytes
        { Sjis("日本語ﾌｧ"), true }, // 8 bytes
        { std::string("AB\x83", 3), false }, // a lead byte without its trail byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::IsValidShortName(c.name), c.valid) << platform::Utf8FromCp932(c.name);
}

TEST(DosShortNames, ValidNamesKeepTheirUpperCaseForm)
{
    EXPECT_EQ(Aliases({ "readme.txt", "Photo.Bmp", "KORVA.INI", "x" }),
        (std::vector<std::string> { "README.TXT", "PHOTO.BMP", "KORVA.INI", "X" }));
}

TEST(DosShortNames, LongNamesGetNumberedAliases)
{
    struct Case {
        const char* native;
        std::string alias;
    } cases[] = {
        { "Long File Name.txt", "LONGFI~1.TXT" },
        { "archive.tar.gz", "ARCHIV~1.GZ" }, // the last extension counts
        { "a.b.c", "AB~1.C" }, // inner dots are skipped
        { ".bashrc", "BASHRC~1" }, // a leading dot is no extension dot
        { ".config.json", "CONFIG~1.JSO" }, { "report.html", "REPORT~1.HTM" },
        { "semi;colon=x[1]", "SEMI_C~1" }, { "trailing.", "TRAILI~1" }, { "...", "_~1" },
        { "UPPERCASENAME", "UPPERC~1" }, { "caf\xC3\xA9.txt", "CAF_~1.TXT" }, // é has no cp932 form
        { "bad\xFF\xFEname.bmp", "BAD__N~1.BMP" }, // not UTF-8 at all
        { "日本語のファイル名.bmp", Sjis("日本語~1.BMP") },
        { "ﾊﾝｶｸｶﾀｶﾅﾃﾞｽ.txt", Sjis("ﾊﾝｶｸｶﾀ~1.TXT") }, { "ab日本語です.txt", Sjis("AB日本~1.TXT") },
        { "abc日本語.txt", Sjis("ABC日~1.TXT") }, // a double-byte character is never cut
    };
    for (const Case& c : cases) {
        std::vector<std::string> aliases = Aliases({ c.native });
        EXPECT_EQ(aliases[0], c.alias)
            << c.native << " gave " << platform::Utf8FromCp932(aliases[0]);
        EXPECT_TRUE(platform::IsValidShortName(aliases[0])) << c.native;
    }
}

TEST(DosShortNames, NamesThatCollideCaseInsensitivelyBothGetAliases)
{
    // Neither spelling may own "README": a DOS program could not tell which it opened.
    std::vector<std::string> aliases = Aliases({ "readme", "README", "other.txt" });
    EXPECT_EQ(aliases[0], "README~2");
    EXPECT_EQ(aliases[1], "README~1"); // "README" sorts before "readme" by its bytes
    EXPECT_EQ(aliases[2], "OTHER.TXT");
}

TEST(DosShortNames, GeneratedAliasesAvoidNamesThatExist)
{
    std::vector<std::string> aliases
        = Aliases({ "Long Name One.txt", "LONGNA~1.TXT", "longna~2.txt" });
    EXPECT_EQ(aliases[1], "LONGNA~1.TXT");
    EXPECT_EQ(aliases[2], "LONGNA~2.TXT");
    EXPECT_EQ(aliases[0], "LONGNA~3.TXT");
}

TEST(DosShortNames, ManyCompetitorsShortenTheBaseAndStayUnique)
{
    std::vector<std::string> names;
    for (int i = 0; i < 1200; ++i)
        names.push_back("IMG_2023 " + std::to_string(i) + ".jpeg");
    std::vector<std::string> aliases = Aliases(names);
    std::set<std::string> unique(aliases.begin(), aliases.end());
    EXPECT_EQ(unique.size(), names.size());
    for (const std::string& alias : aliases)
        ASSERT_TRUE(platform::IsValidShortName(alias)) << alias;
    EXPECT_TRUE(unique.count("IMG_20~9.JPE"));
    EXPECT_TRUE(unique.count("IMG_2~10.JPE"));
    EXPECT_TRUE(unique.count("IMG_~100.JPE"));
    EXPECT_TRUE(unique.count("IMG~1000.JPE"));
}

TEST(DosShortNames, NumberingFollowsBirthSoAddedNamesLeaveOldAliasesAlone)
{
    // "Report zebra.doc" has the earlier birth (100); "Report alpha.doc" has the later one (200)
    // but sorts first by name.
    std::vector<std::string> before = { "Report zebra.doc" };
    std::vector<std::int64_t> births = { 100, 200 };
    auto birth = [&](std::size_t i) { return births[i]; };
    EXPECT_EQ(MakeShortNames(before, birth)[0], "REPORT~1.DOC");

    std::vector<std::string> after = { "Report zebra.doc", "Report alpha.doc" };
    std::vector<std::string> aliases = MakeShortNames(after, birth);
    EXPECT_EQ(aliases[0], "REPORT~1.DOC");
    EXPECT_EQ(aliases[1], "REPORT~2.DOC");

    // The order in which the folder lists its names does not matter.
    std::vector<std::string> reversed = { "Report alpha.doc", "Report zebra.doc" };
    births = { 200, 100 };
    aliases = MakeShortNames(reversed, birth);
    EXPECT_EQ(aliases[0], "REPORT~2.DOC");
    EXPECT_EQ(aliases[1], "REPORT~1.DOC");
}

TEST(DosShortNames, DotEntriesStayAsTheyAre)
{
    EXPECT_EQ(Aliases({ ".", "..", "a" }), (std::vector<std::string> { ".", "..", "A" }));
}

TEST(DosWildcards, MatchLikeTheOldRunTime)
{
    struct Case {
        std::string pattern;
        std::string name;
        bool matches;
    } cases[] = {
        { "*.*", "README", true }, // names without a dot too
        { "*.*", "PHOTO.BMP", true },
        { "*", "README", true },
        { "*", "PHOTO.BMP", false }, // "*" alone: no extension
        { "*.BMP", "PHOTO.BMP", true },
        { "*.bmp", "PHOTO.BMP", true },
        { "*.BMP", "PHOTO.BMX", false },
        { "*.BMP", "BMP", false },
        { "P*.BMP", "PHOTO.BMP", true },
        { "P*.BMP", "QHOTO.BMP", false },
        { "PH*O.BMP", "PHXXXX.BMP", true }, // what follows "*" in a part is ignored
        { "?????.BMP", "PHOTO.BMP", true },
        { "????.BMP", "PHOTO.BMP", false },
        { "??????.BMP", "PHOTO.BMP", true }, // "?" also takes the padding
        { "PHOTO.?", "PHOTO.B", true },
        { "PHOTO.?", "PHOTO.BM", false },
        { "*.", "README", true },
        { "*.", "PHOTO.BMP", false },
        { "*.?", "README", true },
        { "TAVREN.TXT", "TAVREN.TXT", true },
        { "tavren.txt", "TAVREN.TXT", true },
        { "*.*", ".", true },
        { "*.*", "..", true },
        { "*.BMP", "..", false },
        { "*.", "..", true },
        { "?.*", Sjis("ソ.TXT"), true }, // one double-byte character is one "?"
        { "*.TXT", Sjis("ソ.TXT"), true },
        { Sjis("ソ*.*"), Sjis("ソフト.TXT"), true },
        { Sjis("ソ*.*"), Sjis("ゾフト.TXT"), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesDosWildcard(c.pattern, c.name), c.matches)
            << c.pattern << " vs " << platform::Utf8FromCp932(c.name);
}

} // namespace

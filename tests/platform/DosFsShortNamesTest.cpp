// The 8.3 alias rules and DOS wildcard matching, without a file system.
#include "platform/DosFs.h"
#include "platform/ShortNames.h"
#include "platform/Text.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>

using platform::MakeShortNames;
using platform::MatchesDosWildcard;

namespace {

std::string Sjis(const char* utf8)
{
    return platform::Cp932FromUtf8(utf8);
}

std::vector<std::string> Aliases(const std::vector<std::string>& names)
{
    return MakeShortNames(names);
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

// The first choice of a name: what it is called when no other name of its folder wants the same.
std::string FirstChoice(const std::string& native)
{
    const platform::AliasParts parts = platform::SplitForAlias(native);
    if (parts.keepsName)
        return parts.upper;
    return platform::FormatAlias(parts, platform::StandardAliasHash(native, 0));
}

TEST(DosShortNames, GeneratedAliasesAreMadeFromTheNameAlone)
{
    // Pinned for good: program entries, sample stores of discs and every stored DOS path hold
    // these, on this machine and on others.
    struct Case {
        const char* native;
        std::string alias;
    } cases[] = {
        { "Long File Name.txt", "LO~NKRRJ.TXT" },
        { "archive.tar.gz", "AR~7SLOO.GZ" }, // the last extension counts
        { "a.b.c", "AB~83KMJ.C" }, // inner dots are skipped
        { ".bashrc", "BA~ESQ8J" }, // a leading dot is no extension dot
        { "semi;colon=x[1]", "SE~7UKF6" }, { "...", "_~U456U" },
        { "caf\xC3\xA9.txt", "CA~96G28.TXT" }, // é has no cp932 form
        { "bad\xFF\xFEname.bmp", "BA~5G1A7.BMP" }, // not UTF-8 at all
        { "日本語のファイル名.bmp", Sjis("日~JBMM7.BMP") }, // one double-byte character fits
        { "ﾊﾝｶｸｶﾀｶﾅﾃﾞｽ.txt", Sjis("ﾊﾝ~LDG15.TXT") },
        { "ソフト 説明書.txt", Sjis("ソ~B7NVC.TXT") }, // ソ's trail byte is 0x5C
    };
    for (const Case& c : cases) {
        const std::string alias = Aliases({ c.native })[0];
        EXPECT_EQ(alias, c.alias) << c.native << " gave " << platform::Utf8FromCp932(alias);
        EXPECT_TRUE(platform::IsValidShortName(alias)) << c.native;
    }
}

// A folder's history: each step adds names, removes names or renames one. After every step each
// name that was there before keeps the alias it had; a name added later never takes it.
TEST(DosShortNames, FolderHistoriesKeepEverySurvivingAlias)
{
    struct Step {
        std::vector<std::string> add;
        std::vector<std::string> remove;
    };
    struct History {
        const char* what;
        std::vector<Step> steps;
    } histories[] = {
        { "siblings made one after another",
            { { { "Holiday photo 1.jpeg" } }, { { "Holiday photo 2.jpeg" } },
                { { "Holiday photo 3.jpeg" } }, { {}, { "Holiday photo 1.jpeg" } },
                { { "Holiday photo 0.jpeg" } } } },
        { "a name spelt like an old numbered alias appears",
            { { { "Long name.txt" } }, { { "LONGNA~1.TXT", "LONGNA~2.TXT" } } } },
        { "renames in and out",
            { { { "toolbox one", "toolbox two", "toolbox three", "toolbox zzz" } },
                { { "zzz" }, { "toolbox zzz" } }, { { "toolbox one b" }, { "toolbox one" } } } },
        { "names cp932 cannot hold",
            { { { "caf\xC3\xA9.txt", "\xF0\x9F\x98\x80 smile.png" } },
                { { "caf\xC3\xA8.txt", "\xF0\x9F\x98\x81 smile.png", "caf_.txt" } } } },
        { "0x5C trail bytes",
            { { { "ソフト一覧.txt", "表示設定.ini" } }, { { "ソフト二覧.txt", "表示.ini" } },
                { {}, { "ソフト一覧.txt" } } } },
    };
    for (const History& history : histories) {
        std::vector<std::string> folder;
        std::map<std::string, std::string> known;
        for (const Step& step : history.steps) {
            for (const std::string& gone : step.remove)
                folder.erase(std::find(folder.begin(), folder.end(), gone));
            folder.insert(folder.end(), step.add.begin(), step.add.end());
            const std::vector<std::string> aliases = Aliases(folder);
            EXPECT_EQ(std::set<std::string>(aliases.begin(), aliases.end()).size(), folder.size())
                << history.what;
            for (std::size_t i = 0; i < folder.size(); ++i) {
                auto [it, added] = known.try_emplace(folder[i], aliases[i]);
                EXPECT_EQ(aliases[i], it->second) << history.what << ": " << folder[i];
            }
        }
    }
}

TEST(DosShortNames, ASecondProcessOrderOfListingChangesNothing)
{
    std::vector<std::string> names = { "b long name.txt", "A long name.txt", "c.txt", "Readme" };
    std::vector<std::string> reversed(names.rbegin(), names.rend());
    std::vector<std::string> aliases = Aliases(names);
    std::vector<std::string> again = Aliases(reversed);
    EXPECT_EQ(std::vector<std::string>(again.rbegin(), again.rend()), aliases);
}

TEST(DosShortNames, LetterCaseTwinsOfAValidNameAreSettledByTheirBytes)
{
    // The name that is its own upper-case form keeps it; of the others the first by bytes.
    struct Case {
        std::vector<std::string> names;
        std::vector<bool> keepsUpper;
    } cases[] = {
        { { "readme", "README" }, { false, true } },
        { { "readme", "Readme" }, { false, true } }, // "R" sorts before "r"
        { { "readme", "Readme", "README" }, { false, false, true } },
    };
    // Long names that differ only in letter case want one alias: the first by bytes has it.
    const std::vector<std::string> twins = Aliases({ "my report.doc", "My Report.doc" });
    EXPECT_EQ(twins[1], FirstChoice("My Report.doc"));
    EXPECT_EQ(twins[1], FirstChoice("my report.doc"));
    EXPECT_NE(twins[0], twins[1]);
    for (const Case& c : cases) {
        const std::vector<std::string> aliases = Aliases(c.names);
        for (std::size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(aliases[i] == "README", c.keepsUpper[i]) << c.names[i];
        EXPECT_EQ(std::set<std::string>(aliases.begin(), aliases.end()).size(), aliases.size());
    }
}

TEST(DosShortNames, HashCollisionsAreSettledByBytesWhateverTheOrder)
{
    // A hash that gives every name the same first alias: salt 0 collides, salt 1 does not.
    auto colliding = [](std::string_view name, unsigned salt) -> std::uint32_t {
        return salt == 0 ? 12345 : platform::StandardAliasHash(name, salt);
    };
    const std::vector<std::string> names = { "long zeta.txt", "long alpha.txt", "long mid.txt" };
    const std::vector<std::string> aliases = MakeShortNames(names, colliding);
    const platform::AliasParts parts = platform::SplitForAlias("long alpha.txt");
    EXPECT_EQ(aliases[1], platform::FormatAlias(parts, 12345)); // first by bytes
    EXPECT_EQ(aliases[0],
        platform::FormatAlias(platform::SplitForAlias("long zeta.txt"),
            platform::StandardAliasHash("long zeta.txt", 1)));
    std::vector<std::string> reversed(names.rbegin(), names.rend());
    std::vector<std::string> again = MakeShortNames(reversed, colliding);
    EXPECT_EQ(std::vector<std::string>(again.rbegin(), again.rend()), aliases);

    // Removing the name that won gives its first choice to the next by bytes; the last keeps
    // its own: only names that meet on one alias move.
    const std::vector<std::string> after
        = MakeShortNames({ "long zeta.txt", "long mid.txt" }, colliding);
    EXPECT_EQ(after[1], platform::FormatAlias(platform::SplitForAlias("long mid.txt"), 12345));
    EXPECT_EQ(after[0], aliases[0]);
}

TEST(DosShortNames, ANameSpeltLikeAGeneratedAliasOwnsIt)
{
    const std::vector<std::string> aliases = Aliases({ "Long File Name.txt", "LO~NKRRJ.TXT" });
    EXPECT_EQ(aliases[1], "LO~NKRRJ.TXT");
    EXPECT_EQ(aliases[0],
        platform::FormatAlias(platform::SplitForAlias("Long File Name.txt"),
            platform::StandardAliasHash("Long File Name.txt", 1)));
}

TEST(DosShortNames, AThousandNamesOfOneBaseStayUnique)
{
    std::vector<std::string> names;
    for (int i = 0; i < 1200; ++i)
        names.push_back("IMG_2023 " + std::to_string(i) + ".jpeg");
    const std::vector<std::string> aliases = Aliases(names);
    EXPECT_EQ(std::set<std::string>(aliases.begin(), aliases.end()).size(), names.size());
    for (const std::string& alias : aliases)
        ASSERT_TRUE(platform::IsValidShortName(alias)) << alias;
}

// Over many random folders and changes, an alias differs from its name's first choice only where
// another name of the folder wants the same first choice: twins and collisions are the only cases.
TEST(DosShortNames, OnlyNamesThatMeetOnOneAliasAreMoved)
{
    std::mt19937 random(19);
    const char* words[] = { "photo", "Photo", "IMG", "img", "a", "report final", "メモ", "ソフト",
        "x.y", "~1", "LONG~1", "t" };
    const char* extensions[] = { "", ".jpg", ".JPG", ".jpeg", ".txt", ".tar.gz" };
    for (int round = 0; round < 200; ++round) {
        std::set<std::string> unique;
        const int count = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) {
            std::string name = words[random() % std::size(words)];
            if (random() % 2)
                name += " " + std::to_string(random() % 100);
            unique.insert(name + extensions[random() % std::size(extensions)]);
        }
        const std::vector<std::string> names(unique.begin(), unique.end());
        const std::vector<std::string> aliases = Aliases(names);
        std::map<std::string, int> wanted;
        for (const std::string& name : names)
            ++wanted[FirstChoice(name)];
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (aliases[i] != FirstChoice(names[i]))
                EXPECT_GT(wanted[FirstChoice(names[i])], 1) << names[i];
            else
                EXPECT_TRUE(platform::IsValidShortName(aliases[i])) << names[i];
        }
    }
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

// re_match as a process: output lines, error line, exit status, both forms.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "romaji/romaji_expander.h"
#include "run_process.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

using Result = TProcessResult;

class ReMatch : public ::testing::Test {
protected:
    Result Run(const std::vector<std::string>& args, const std::string& input = {})
    {
        return RunProcess(RE_MATCH_PATH, args, input, dir);
    }
    std::string DataFile(const std::string& bytes)
    {
        WriteFileBytes(dir / "q_data.txt", bytes);
        return (dir / "q_data.txt").string();
    }

    TempDir temp;
    const fs::path& dir = temp.Path();
};

std::string J(const char* utf8)
{
    return Utf8ToCp932(utf8);
}

struct Row {
    std::vector<std::string> Args;
    std::string Input;
    int Status;
    std::string Out;
    std::string Err;  // exact standard error
};

void Check(const Result& r, const Row& row)
{
    std::string args;
    for (const auto& a : row.Args) args += " [" + a + "]";
    EXPECT_EQ(r.Status, row.Status) << args << "\nstderr: " << r.Err;
    EXPECT_EQ(r.Out, row.Out) << args;
    EXPECT_EQ(r.Err, row.Err) << args;
}

TEST_F(ReMatch, PerTextForm)
{
    const Row rows[] = {
        // one line per TEXT: 1-based byte position and length, "0 0" for none
        {{"b+", "abbbc", "x"}, "", 0, "2 3\n0 0\n", ""},
        {{"", ""}, "", 0, "1 0\n", ""},
        {{J("い"), J("あい")}, "", 0, "3 2\n", ""},
        // without TEXT: every line of standard input, its LF removed; a last
        // line without LF counts, and no line means no output
        {{"a$"}, "xa\nab\nya", 0, "2 1\n0 0\n2 1\n", ""},
        {{"a"}, "", 0, "", ""},
        // --lf selects the separator of the line-end anchor
        {{"a$", "xa\r\ny"}, "", 0, "2 1\n", ""},
        {{"--lf", "a$", "xa\r\ny", "xa\ny"}, "", 0, "0 0\n2 1\n", ""},
        // --show-pattern prints the preprocessed pattern first
        {{"--show-pattern", "a+b"}, "", 0, "a+b\n", ""},
        {{"--show-pattern", "--fuzzy", "a"}, "", 0, J("(Ａ|ａ|A|a)") + "\n", ""},
        {{"--fuzzy", "--utf8", "--show-pattern", "がいど", "ｶﾞｲﾄﾞ本"},
         "",
         0,
         "(が|ガ|ｶﾞ|か゛|カ゛)(い|イ|ｲ|ぃ|ィ|ｨ)(ど|ド|ﾄﾞ|と゛|ト゛)\n1 5\n",
         ""},
        {{"--utf8", "い"}, "あい\nい\n", 0, "3 2\n1 2\n", ""},
        // options come first; every later argument is PATTERN or TEXT
        {{"a", "-a", "--lf"}, "", 0, "2 1\n0 0\n", ""},
        {{"-a", "x-a"}, "", 0, "2 2\n", ""},
        {{"--", "--lf", "x--lf"}, "", 0, "2 4\n", ""},
        {{"-", "--"}, "", 0, "1 1\n", ""},
        // a pattern error: one line on standard error, nothing on standard output
        {{"(ab", "x"}, "", 2, "", "error: 右(閉じ)括弧が必要です (position 4)\n"},
        {{"--show-pattern", "a**"},
         "",
         2,
         "",
         "error: 普通の文字、または左括弧\"(\"が必要です (position 4)\n"},
        // in fuzzy mode the position counts in the widened text
        {{"--fuzzy", "--utf8", "あ)"},
         "",
         2,
         "",
         "error: 正規表現に余分な文字があります (position 19)\n"},
        {{"--fuzzy", "[ab"}, "", 2, "", "error: 右ブラケット\"]\"が必要です (position 4)\n"},
    };
    for (const Row& row : rows) Check(Run(row.Args, row.Input), row);
}

TEST_F(ReMatch, BadUsage)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--fuzzy"},
        {"--bogus", "a"},
        {"--plain", "a", "x"},
        {"--all", "a"},
        {"--list"},
        {"--fuzzy", "--plain", "--list", "f", "a"},
        {"--lf", "--list", "f", "a"},
        {"--show-pattern", "--list", "f", "a"},
        {"--list", "f", "a", "extra"},
        {"--fuzzy=yes", "a"},  // a flag takes no value
        {"--bogus=1", "a"},
    };
    for (const auto& args : cases) {
        const Result r = Run(args);
        EXPECT_EQ(r.Status, 64) << (args.empty() ? "(none)" : args[0]);
        EXPECT_EQ(r.Out, "");
        EXPECT_NE(r.Err.find("usage: re_match"), std::string::npos);
    }
}

TEST_F(ReMatch, HelpVersionAndOptionValues)
{
    const TScopedEnv english{{"LC_ALL", "C"}};
    const Result help = Run({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_EQ(help.Out.rfind("usage: re_match", 0), 0u) << help.Out;
    EXPECT_NE(help.Out.find("Exit status"), std::string::npos);
    EXPECT_EQ(help.Err, "");
    const std::string file = DataFile("abc\r\n");
    const Row rows[] = {
        // -h is the one short word, and only where options stand
        {{"-h"}, "", 0, help.Out, ""},
        {{"--fuzzy", "--help", "a"}, "", 0, help.Out, ""},
        {{"--version"}, "", 0, "re_match " QCARD_VERSION "\n", ""},
        {{"a", "-h"}, "", 0, "0 0\n", ""},
        {{"--", "-h", "x-h"}, "", 0, "2 2\n", ""},
        {{"-V", "x-V"}, "", 0, "2 2\n", ""},  // any other word is a pattern
        // a value joined with "=" or given apart
        {{"--list=" + file, "b"}, "", 0, "1 2 1\tabc\n", ""},
        {{"--all", "--list", file, "--", "--plain"}, "", 1, "", ""},  // the pattern "--plain"
    };
    for (const Row& row : rows) Check(Run(row.Args, row.Input), row);
    EXPECT_EQ(Run({"--list=", "a"}).Status, 66);  // an empty FILE is no file
}

TEST_F(ReMatch, OutputThatCannotBeWrittenIsAFault)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{"a", "a"}, {"--help"}}) {
        const Result r = RunProcess(RE_MATCH_PATH, args, "", dir, "/dev/full");
        EXPECT_EQ(r.Status, 74) << args[0];
        EXPECT_NE(r.Err.find("cannot be written"), std::string::npos) << r.Err;
    }
    // A closed standard output, whatever the program opens meanwhile.
    const std::string file = DataFile("a\r\n");
    for (const char* script :
         {"exec \"$0\" a a >&-", "exec \"$0\" --help >&-", "exec \"$0\" --list \"$1\" a >&-"}) {
        const Result closed = RunProcess("/bin/sh", {"-c", script, RE_MATCH_PATH, file}, "", dir);
        EXPECT_EQ(closed.Status, 74) << script << "\n" << closed.Err;
        EXPECT_NE(closed.Err.find("cannot be written"), std::string::npos) << closed.Err;
    }
}

// The help's language is the locale's: the first of LC_ALL, LC_MESSAGES
// and LANG that is set and not empty; Japanese for "ja...", else English.
// A usage error keeps its one English form.
TEST_F(ReMatch, HelpInTheLocalesLanguage)
{
    struct Case {
        const char *All, *Messages, *Lang;
        bool Japanese;
    };
    const Case cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", true},
        {nullptr, "ja_JP.eucJP", "C", true},
        {"ja", "C", "C", true},
        {"", "", "ja_JP.UTF-8", true},
        {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", false},
        {nullptr, "C.UTF-8", "ja_JP.UTF-8", false},
        {nullptr, nullptr, "en_US.UTF-8", false},
        {nullptr, nullptr, nullptr, false},
    };
    std::string help[2];
    for (const Case& c : cases) {
        const TScopedEnv env{{"LC_ALL", c.All}, {"LC_MESSAGES", c.Messages}, {"LANG", c.Lang}};
        const Result r = Run({"--help"});
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Out.rfind(c.Japanese ? "使い方: re_match" : "usage: re_match", 0), 0u)
            << (c.All ? c.All : "-") << " " << (c.Messages ? c.Messages : "-") << " "
            << (c.Lang ? c.Lang : "-") << "\n"
            << r.Out;
        help[c.Japanese] = r.Out;
    }
    // Both name the same options and the same statuses.
    const auto words = [](const std::string& text) {
        // an option after a blank or a bracket; a status number
        static const std::regex word("(?:^|[\\s(\\[,])(--?[a-z][a-z0-9-]*)|\\b([0-9]{1,2})\\b");
        std::set<std::string> found;
        for (std::sregex_iterator it(text.begin(), text.end(), word), end; it != end; ++it)
            found.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
        return found;
    };
    EXPECT_EQ(words(help[1]), words(help[0]));
    EXPECT_NE(help[1].find("終了ステータス"), std::string::npos);

    const TScopedEnv japanese{{"LC_ALL", "ja_JP.UTF-8"}};
    const Result bad = Run({"--bogus", "a"});
    EXPECT_EQ(bad.Status, 64);
    EXPECT_EQ(bad.Err.rfind("re_match: unknown option --bogus\nusage: re_match [--fuzzy]", 0), 0u)
        << bad.Err;
}

TEST_F(ReMatch, ListForm)
{
    // CR LF line ends; a lone LF stays inside its entry; byte 26 ends the data
    const std::string file = DataFile(J("abc\r\nＡＢＣ\r\nxx\nabc\r\nガイド\r\n\r\nzABCz\r\n") +
                                      "\x1A"
                                      "\r\n");
    const std::string before = ReadFileBytes(file);
    const Row rows[] = {
        {{"--list", file, "b"}, "", 0, "1 2 1\tabc\n", ""},
        {{"--all", "--list", file, "b"}, "", 0, "1 2 1\tabc\n3 5 1\t" + J("xx\nabc") + "\n", ""},
        {{"--fuzzy", "--all", "--list", file, "abc"},
         "",
         0,
         "1 1 3\tabc\n2 1 6\t" + J("ＡＢＣ") + "\n3 4 3\t" + J("xx\nabc") + "\n6 2 3\tzABCz\n",
         ""},
        {{"--fuzzy", "--utf8", "--list", file, "ｶﾞｲﾄﾞ"}, "", 0, "4 1 6\tガイド\n", ""},
        {{"--plain", "--all", "--list", file, "abc"},
         "",
         0,
         "1 1 3\tabc\n3 4 3\t" + J("xx\nabc") + "\n6 2 3\tzABCz\n",
         ""},
        // the plain search works on bytes: the trail byte 0x43 of "ガ" is "C"
        {{"--plain", "--list", file, "c"}, "", 0, "1 3 1\tabc\n", ""},
        // an empty entry is an entry: "x*" matches it like any other
        {{"--all", "--list", file, "^$"}, "", 0, "5 1 0\t\n", ""},
        {{"--list", file, "nothing"}, "", 1, "", ""},
        {{"--plain", "--list", file, "nothing"}, "", 1, "", ""},
        {{"--list", file, "(ab"}, "", 2, "", "error: 右(閉じ)括弧が必要です (position 4)\n"},
    };
    for (const Row& row : rows) Check(Run(row.Args, row.Input), row);
    EXPECT_EQ(ReadFileBytes(file), before);  // the file is never written
}

// "-" is standard input. A stream is read as the data file is read, or with
// --utf8, when it is UTF-8 text, as q_card --import reads a file.
TEST_F(ReMatch, ListFromStandardInput)
{
    const std::string list = J("東京\r\n沖縄\nそば\r\n\r\nガイド\r\n") + "\x1A\r\n";
    const Row rows[] = {
        // CP932: CR LF ends an entry, a lone LF stays in it, the Ctrl+Z ends the list
        {{"--all", "--list", "-", J("そば|ガイド")},
         list,
         0,
         "2 6 4\t" + J("沖縄\nそば") + "\n4 1 6\t" + J("ガイド") + "\n",
         ""},
        {{"--list", "-", "zzz"}, list, 1, "", ""},
        // --utf8: UTF-8 lines with LF or CR LF and a BOM; positions count CP932 bytes
        {{"--utf8", "--all", "--list", "-", "そば|ガイド"},
         "東京\n沖縄そば\r\nガイド\n",
         0,
         "2 5 4\t沖縄そば\n3 1 6\tガイド\n",
         ""},
        {{"--utf8", "--list", "-", "^東"}, "\xEF\xBB\xBF東京\n", 0, "1 1 2\t東京\n", ""},
        {{"--utf8", "--plain", "--list", "-", "ab"}, "x\nzab\n", 0, "2 2 2\tzab\n", ""},
        // --utf8 over the data file's own bytes: read as without it
        {{"--utf8", "--all", "--list", "-", "そば"}, list, 0, "2 6 4\t沖縄\nそば\n", ""},
    };
    for (const Row& row : rows) Check(Run(row.Args, row.Input), row);

    // Nothing is searched when a line cannot become an entry or the list
    // could not be read whole.
    const Result emoji = Run({"--utf8", "--list", "-", "a"}, "a\nx😀\n");
    EXPECT_EQ(emoji.Status, 65);
    EXPECT_EQ(emoji.Out, "");
    EXPECT_EQ(emoji.Err.rfind("error: 「標準入力」: line 2: ", 0), 0u) << emoji.Err;
    const Result cut = Run({"--list", "-", "a"},
                           "abc\r\n\x1A"
                           "abc\r\n");
    EXPECT_EQ(cut.Status, 66);
    EXPECT_EQ(cut.Out, "");
    EXPECT_EQ(cut.Err.rfind("error: 「標準入力」: Ctrl+Z", 0), 0u) << cut.Err;
}

// A stream's list is read no further than 256 MiB, as q_card --import reads
// its input: an endless one is refused, never held whole.
TEST_F(ReMatch, StreamListsAreBounded)
{
    for (const char* script :
         {"yes | \"$0\" --list - zzz", "head -c 268435457 /dev/zero | \"$0\" --utf8 --list - a",
          "\"$0\" --plain --list /dev/zero a"}) {
        const Result r = RunProcess("/bin/sh", {"-c", script, RE_MATCH_PATH}, "", dir);
        EXPECT_EQ(r.Status, 66) << script << "\n" << r.Err;
        EXPECT_EQ(r.Out, "");
        EXPECT_NE(r.Err.find("268435456"), std::string::npos) << r.Err;
    }
}

TEST_F(ReMatch, UnreadableFileAndUnconvertibleText)
{
    const Result missing = Run({"--list", (dir / "none.txt").string(), "a"});
    EXPECT_EQ(missing.Status, 66);
    EXPECT_EQ(missing.Out, "");
    EXPECT_NE(missing.Err.find("none.txt"), std::string::npos);
    EXPECT_EQ(missing.Err.rfind("error: ", 0), 0u);

    const Result dirAsFile = Run({"--plain", "--list", dir.string(), "a"});
    EXPECT_EQ(dirAsFile.Status, 66);

    // Data after the Ctrl+Z: the list would lack it, so it is not searched.
    const Result cut = Run({"--list",
                            DataFile("abc\r\n\x1A"
                                     "abc\r\n"),
                            "a"});
    EXPECT_EQ(cut.Status, 66);
    EXPECT_EQ(cut.Out, "");
    EXPECT_NE(cut.Err.find("Ctrl+Z"), std::string::npos) << cut.Err;

    // --utf8 with bytes that are not UTF-8, or a character CP932 lacks
    EXPECT_EQ(Run({"--utf8", "\xff"}).Status, 65);
    EXPECT_EQ(Run({"--utf8", "a", "\xf0\x9f\x98\x80"}).Status, 65);
}

// --romaji: the query's expansion is the pattern, in both forms; the
// exit status says when romaji search cannot be had.
TEST_F(ReMatch, RomajiQueries)
{
    if (const std::string why = TRomajiExpander().Unavailable(); !why.empty())
        GTEST_SKIP() << "romaji search cannot be had here: " << why;
    const std::string file = DataFile(J("abc\r\nGAIDO\r\n東京タワー\r\nｶﾞｲﾄﾞ\r\na|b\r\n"));
    const Row rows[] = {
        {{"--romaji", "--utf8", "toukyou", "東京タワー", "abc"}, "", 0, "1 4\n0 0\n", ""},
        // --show-pattern prints what the engine compiled: the expansion,
        // widened as well with --fuzzy
        {{"--romaji", "--utf8", "--show-pattern", "gaido", "ｶﾞｲﾄﾞ本"},
         "",
         0,
         "(ｶﾞｲﾄﾞ|ガイド|害毒|外道|がいど|ｇａｉｄｏ|gaido)\n1 5\n",
         ""},
        {{"--romaji", "--lf", "tawa-", J("xタワー")}, "", 0, "2 6\n", ""},
        {{"--romaji", "--all", "--list", file, "gaido"}, "", 0, "4 1 5\t" + J("ｶﾞｲﾄﾞ") + "\n", ""},
        {{"--romaji", "--fuzzy", "--utf8", "--all", "--list", file, "gaido"},
         "",
         0,
         "2 1 5\tGAIDO\n4 1 5\tｶﾞｲﾄﾞ\n",
         ""},
        // a metacharacter of the query is a character
        {{"--romaji", "--all", "--list", file, "a|b"}, "", 0, "5 1 3\ta|b\n", ""},
        {{"--romaji", "--list", file, "zzz"}, "", 1, "", ""},
        {{"--romaji", "ka\x82", "x"},
         "",
         2,
         "",
         "error: 不正な２バイト文字コードです。 (position 3)\n"},
        {{"--romaji", "--plain", "--list", file, "a"},
         "",
         64,
         "",
         "re_match: --fuzzy and --romaji exclude --plain\n"
         "usage: re_match [--fuzzy] [--romaji] [--lf] [--show-pattern] [--utf8] PATTERN [TEXT "
         "...]\n"
         "       re_match [--fuzzy] [--romaji] [--plain] [--utf8] [--all] --list FILE PATTERN\n"
         "       re_match -h | --help | --version\n"},
    };
    for (const Row& row : rows) Check(Run(row.Args, row.Input), row);
}

TEST_F(ReMatch, RomajiWithoutDictionary)
{
    const std::string none = (dir / "none" / "migemo-dict").string();
    ASSERT_EQ(setenv(TRomajiExpander::DictionaryVariable, none.c_str(), 1), 0);
    const Result r = Run({"--romaji", "ka", "x"});
    unsetenv(TRomajiExpander::DictionaryVariable);
    EXPECT_EQ(r.Status, 69);
    EXPECT_EQ(r.Out, "");
    // the missing file's name; without libmigemo itself, the package's
    const std::string want = TRomajiExpander(none).Unavailable();
    EXPECT_TRUE(want.find(none) != std::string::npos || want.find("libmigemo") != std::string::npos)
        << want;
    EXPECT_EQ(r.Err, "error: " + want + "\n");
}

}  // namespace

// Romaji search: queries expanded by libmigemo with the real dictionary and
// compiled by the component, with and without fuzzy widening; the
// metacharacters of a query; the bounds; dictionaries that must be refused
// before libmigemo reads them.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "hex.h"
#include "platform/encoding.h"
#include "regexp/awk_str.h"
#include "regexp/scanner.h"
#include "romaji/dictionary_check.h"
#include "romaji/romaji_expander.h"
#include "sanitizer.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string J(const char* utf8)
{
    return Utf8ToCp932(utf8);
}

void WriteFile(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

// One expander over the real dictionary for the whole program: opening it
// takes a tenth of a second.
TRomajiExpander& RealDictionary()
{
    static TRomajiExpander expander(DebianMigemoDictionary);
    return expander;
}

#define REQUIRE_DICTIONARY()                                                           \
    do {                                                                               \
        const std::string why = RealDictionary().Unavailable();                        \
        if (!why.empty()) GTEST_SKIP() << "romaji search cannot be had here: " << why; \
    } while (0)

struct Row {
    const char* Query;  // UTF-8, converted
    const char* Entry;
    bool Fuzzy;
    int Pos, Len;  // the component's Match on the entry
};

void CheckRows(const Row* rows, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const Row& row = rows[i];
        const std::string pattern = RealDictionary().Expand(J(row.Query));
        TAWKStr re;
        re.SetUseFuzzyCharDic(row.Fuzzy);
        re.SetRegExp(pattern);
        std::int32_t pos = -1, len = -1;
        re.Match(J(row.Entry), pos, len);
        EXPECT_EQ(std::make_pair(pos, len), std::make_pair(row.Pos, row.Len))
            << "query «" << row.Query << "» entry «" << row.Entry << "» fuzzy " << row.Fuzzy
            << "\npattern: " << Cp932ToUtf8(pattern).substr(0, 200)
            << "\nentry bytes: " << Hex(J(row.Entry));
    }
}

TEST(RomajiSearch, QueriesAgainstEntries)
{
    REQUIRE_DICTIONARY();
    const Row rows[] = {
        // kana of both widths, kanji words, full-width letters, the query
        {"gaido", "ガイドブック", false, 1, 6},
        {"gaido", "ｶﾞｲﾄﾞ本", false, 1, 5},
        {"gaido", "旅のがいど", false, 5, 6},
        {"gaido", "外道", false, 1, 4},
        {"toukyou", "東京タワー", false, 1, 4},
        {"toukyou", "ﾄｳｷｮｳ駅", false, 1, 5},
        {"toukyou", "ｔｏｕｋｙｏｕ", false, 1, 14},
        {"toukyou", "visit toukyou", false, 7, 7},
        {"tawa-", "東京タワー", false, 5, 6},
        // an upper-case letter begins a second word of the query
        {"toukyouTawa-", "東京タワー", false, 1, 10},
        // what is not romaji stays a literal
        {"東京tawa", "東京タワー", false, 1, 8},
        {"ガイド", "ｶﾞｲﾄﾞ", false, 1, 5},
        // a kanji whose two bytes are equal (瑞, 0x90 0x90): libmigemo reads
        // the query byte by byte and splits it, and the lone byte it leaves
        // («っっっ» and 0x90) must stay one byte, not take the "|" after it
        {"瑞瑞", "瑞瑞", false, 1, 4},
        {"瑞瑞", "っっっ|", false, 0, 0},
        // mixed and ASCII entries
        {"me-ru", "連絡はメールで", false, 7, 6},
        {"mail", "mail: a@b.jp", false, 1, 4},
        {"gaido", "tel 03-1234", false, 0, 0},
        // what only the fuzzy widening adds: case, full-width upper case,
        // voicing marks written apart, large kana for small ones
        {"gaido", "GAIDO", false, 0, 0},
        {"gaido", "GAIDO", true, 1, 5},
        {"gaido", "ＧＡＩＤＯ", false, 0, 0},
        {"gaido", "ＧＡＩＤＯ", true, 1, 10},
        {"gaido", "か゛いと゛", false, 0, 0},
        {"gaido", "か゛いと゛", true, 1, 10},
        {"toukyou", "トウキヨウ", false, 0, 0},
        {"toukyou", "トウキヨウ", true, 1, 10},
        // the widening reaches what libmigemo writes out, not the single
        // characters it lists in brackets ([...１1] for «1»)
        {"1", "一", false, 1, 2},
        {"1", "①", true, 0, 0},
        // and what neither covers: a long-vowel mark for «u»
        {"toukyou", "トーキョー", true, 0, 0},
        {"gaido", "ガイドブック", true, 1, 6},
    };
    CheckRows(rows, std::size(rows));
}

// Each metacharacter typed into a query is the character itself, as
// libmigemo means it: never an operator, an anchor or an empty alternative.
TEST(RomajiSearch, MetacharactersInAQueryAreLiterals)
{
    REQUIRE_DICTIONARY();
    const Row rows[] = {
        {"a.c", "a.c", false, 1, 3}, {"a.c", "abc", false, 0, 0}, {"x*", "x*y", false, 1, 2},
        {"x*", "xxy", false, 0, 0},  {"(", "f(x)", false, 2, 1},  {"a(b", "a(b", false, 1, 3},
        {"[", "[x]", false, 1, 1},   {"[", "x", false, 0, 0},     {"\\", "c:\\tmp", false, 3, 1},
        {"|", "a|b", false, 2, 1},   {"|", "ab", false, 0, 0},    {"^", "x^y", false, 2, 1},
        {"^", "xy", false, 0, 0},    {"$", "US$5", false, 3, 1},  {"$", "US5", false, 0, 0},
        {"a+", "a+b", false, 1, 2},  {"a+", "aab", false, 0, 0},  {"-", "a-b", false, 2, 1},
        {"-", "b", false, 0, 0},     {"a.c", "a.c", true, 1, 3},  {"a.c", "abc", true, 0, 0},
        {"|", "ab", true, 0, 0},     {"^", "xy", true, 0, 0},     {"x*", "xxy", true, 0, 0},
    };
    CheckRows(rows, std::size(rows));
}

// libmigemo keeps the query itself among the spellings (for a query
// without an upper-case letter, which begins a word of its own): so the
// expansion of any such query matches the query's own text, whole. A
// character written as an operator, or an escape that changed its meaning,
// would break that. Queries of 1 to 6 pieces: romaji letters, every
// metacharacter and other signs, kana and kanji (one with the trail byte
// 0x5C, the backslash, one of two equal bytes).
TEST(RomajiSearch, EveryExpansionMatchesItsQuery)
{
    REQUIRE_DICTIONARY();
    const char* const pieces[] = {"a",
                                  "i",
                                  "u",
                                  "e",
                                  "o",
                                  "k",
                                  "s",
                                  "t",
                                  "n",
                                  "h",
                                  "m",
                                  "y",
                                  "r",
                                  "w",
                                  "g",
                                  "z",
                                  "d",
                                  "b",
                                  "p",
                                  "c",
                                  "f",
                                  "j",
                                  "l",
                                  "q",
                                  "v",
                                  "x",
                                  "-",
                                  "(",
                                  ")",
                                  "[",
                                  "]",
                                  "|",
                                  "\\",
                                  "^",
                                  "$",
                                  ".",
                                  "*",
                                  "+",
                                  "?",
                                  " ",
                                  "{",
                                  "}",
                                  "~",
                                  "/",
                                  "\t",
                                  "#",
                                  "!",
                                  "@",
                                  "&",
                                  "=",
                                  ",",
                                  ";",
                                  "\"",
                                  "'",
                                  "<",
                                  ">",
                                  "`",
                                  "0",
                                  "1",
                                  "\x82\xa0" /* あ */,
                                  "\x93\x8c" /* 東 */,
                                  "\x83\x5c" /* ソ */,
                                  "\xb1" /* ｱ */,
                                  "\x81\x5b" /* ー */,
                                  "\x90\x90" /* 瑞 */};
    std::mt19937 random(932);
    for (int i = 0; i < 400; ++i) {
        std::string query;
        for (auto n = 1 + random() % 6; n > 0; --n) query += pieces[random() % std::size(pieces)];
        const std::string pattern = RealDictionary().Expand(query);
        for (const bool fuzzy : {false, true}) {
            TAWKStr re;
            re.SetUseFuzzyCharDic(fuzzy);
            re.SetRegExp(pattern);
            std::int32_t pos = 0, len = 0;
            re.Match(query, pos, len);
            ASSERT_EQ(std::make_pair(pos, len),
                      std::make_pair(1, static_cast<std::int32_t>(query.size())))
                << "query " << Hex(query) << " fuzzy " << fuzzy
                << "\npattern: " << Hex(pattern.substr(0, 120));
        }
    }
}

// A one-letter query stands for every word beginning with that sound (5 to
// 9 KB of expression for «k», «s» or «c»): each must compile, with and
// without the widening.
TEST(RomajiSearch, EveryOneLetterQueryCompiles)
{
    REQUIRE_DICTIONARY();
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const std::string pattern = RealDictionary().Expand(std::string(1, letter));
        for (const bool fuzzy : {false, true}) {
            TAWKStr re;
            re.SetUseFuzzyCharDic(fuzzy);
            EXPECT_NO_THROW(re.SetRegExp(pattern)) << letter << " fuzzy " << fuzzy;
        }
    }
}

TEST(RomajiSearch, EmptyQueryAndBytesThatAreNoCharacter)
{
    REQUIRE_DICTIONARY();
    EXPECT_EQ(RealDictionary().Expand(""), "");
    EXPECT_NE(RealDictionary().Expand(std::string(128, 'a')), "");
    // libmigemo would split what is not code page 932 text, and a lead byte
    // without its trail byte would take the operator after it
    const struct {
        std::string Query, Message;
        int Pos;
    } faults[] = {
        {"ka\x82", "不正な２バイト文字コードです。", 3},
        {"ka\x93\x3d", "コードページ932の文字ではありません", 3},  // no trail byte
        {"\x85\x40", "コードページ932の文字ではありません", 1},    // no character
        {"a\xff", "コードページ932の文字ではありません", 2},
        // past MaxQueryBytes (libmigemo's time grows with every part)
        {std::string(129, 'a'), "ローマ字検索の文字列が長すぎます (128 バイトまで)", 129},
        {std::string(127, 'a') + J("東"), "ローマ字検索の文字列が長すぎます (128 バイトまで)", 128},
    };
    for (const auto& f : faults) {
        try {
            RealDictionary().Expand(f.Query);
            ADD_FAILURE() << Hex(f.Query) << ": no fault";
        } catch (const ERegExpParser& e) {
            EXPECT_EQ(e.Message(), f.Message) << Hex(f.Query);
            EXPECT_EQ(e.ErrorPos, f.Pos) << Hex(f.Query);
        }
    }
}

// The warm-up on a thread of its own gives what libmigemo gives directly.
TEST(RomajiSearch, PreparedExpanderGivesTheSameExpressions)
{
    REQUIRE_DICTIONARY();
    TRomajiExpander prepared(DebianMigemoDictionary);
    prepared.Prepare();
    prepared.Prepare();  // a second call starts nothing
    for (const char* query : {"k", "ka", "shi", "toukyou", "Tawa"})
        EXPECT_EQ(prepared.Expand(query), RealDictionary().Expand(query)) << query;
    TRomajiExpander dropped(DebianMigemoDictionary);
    dropped.Prepare();  // and destroyed while it may still be warming up
}

// A query made of many words concatenates their expansions («Ka» forty
// times: 90 KB); widened, its automaton passes the engine's bounds and is
// refused with the usual message, as a typed pattern would be.
TEST(RomajiSearch, TooComplexExpansionIsRefused)
{
    REQUIRE_DICTIONARY();
    std::string query;
    for (int i = 0; i < 40; ++i) query += "Ka";
    const std::string pattern = RealDictionary().Expand(query);
    TAWKStr re;
    re.SetUseFuzzyCharDic(true);
    try {
        re.SetRegExp(pattern);
        FAIL() << "compiled " << pattern.size() << " bytes";
    } catch (const ERegExpParser& e) {
        EXPECT_EQ(e.Message(), "正規表現が複雑すぎます");
    }
    EXPECT_EQ(re.RegExp(), "");  // the component is back on the empty pattern
}

// ---- the dictionary and its place -----------------------------------------

// `n` words under keys that begin with `start`, sixteen to a key.
std::string ManyWords(const std::string& start, std::uint64_t n, const std::string& word = "w")
{
    std::string text;
    for (std::uint64_t key = 0; n > 0; ++key) {
        text += start + std::to_string(key);
        for (int i = 0; i < 16 && n > 0; ++i, --n) text += "\t" + word;
        text += '\n';
    }
    return text;
}

class Dictionary : public ::testing::Test {
protected:
    std::string Path(const char* name = "migemo-dict") const { return temp.File(name); }
    std::string Fault(const std::string& path) const
    {
        return CheckMigemoFiles(path).value_or("(accepted)");
    }
    TempDir temp;
};

TEST_F(Dictionary, RefusedBeforeLibmigemoReadsThem)
{
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Fault;  // the expected message after the path
    };
    std::string repeated;
    for (int i = 0; i < 20000; ++i)
        repeated += "ka\tx\n";  // one key, 20,000 words: 400 million merge steps
    const Case cases[] = {
        {"empty", "", "ローマ字検索の辞書が空です: "},
        {"binary",
         std::string("ka\tx\n\x7f"
                     "ELF\x02\x01\x00\x00",
                     13),
         "(2 行目: 制御文字があります)"},
        {"utf8", "ka\tx\n" + std::string("とうきょう\t東京\n"),
         "(2 行目: コードページ932の文字ではありません)"},
        {"repeated", repeated, "(同じ見出しの語が多すぎます)"},
        // libmigemo's trie recursed to the end of its stack on this key
        {"huge key", "ka\tx\n" + std::string(1'000'000, 'k') + "\tx\n",
         "(2 行目: 見出しが長すぎます)"},
        {"key past the cap", std::string(MaxMigemoKeyBytes + 1, 'k'),
         "(1 行目: 見出しが長すぎます)"},
        {"key at the cap", std::string(MaxMigemoKeyBytes, 'k') + "\tx\n", "(accepted)"},
        {"word past the cap", "ka\tx\t" + std::string(MaxMigemoWordBytes + 1, 'x') + "\n",
         "(1 行目: 語が長すぎます)"},
        {"under one character", ManyWords(J("か"), MaxMigemoWordsPerStart + 1),
         "(「か」で始まる読みの語が多すぎます)"},
        {"under one letter, either case",
         ManyWords("k", MaxMigemoWordsPerStart / 2) +
             ManyWords("K", MaxMigemoWordsPerStart / 2 + 1),
         "(「k」で始まる読みの語が多すぎます)"},
        {"at the caps", ManyWords(J("か"), MaxMigemoWordsPerStart) + ManyWords("k", 1),
         "(accepted)"},
        {"good", J("とうきょう\t東京\t東教\n") + "ka\tx\r\n;comment\n", "(accepted)"},
    };
    for (const Case& c : cases) {
        const std::string path = Path(c.Name);
        WriteFile(path, c.Bytes);
        const std::string fault = Fault(path);
        EXPECT_NE(fault.find(c.Fault), std::string::npos) << c.Name << ": " << fault;
        if (c.Fault != "(accepted)") {
            EXPECT_NE(fault.find(path), std::string::npos) << c.Name << ": " << fault;
        }
    }
}

TEST_F(Dictionary, PlaceFaultsAreSeenWithoutReading)
{
    // a directory (which libmigemo reads for ever), a missing file, a file
    // too large (sparse: nothing is written or read)
    fs::create_directory(Path("folder"));
    EXPECT_EQ(
        CheckMigemoDictionaryPlace(Path("folder")).value_or(""),
        "ローマ字検索の辞書を読めません: " + Path("folder") + " (普通のファイルではありません)");
    EXPECT_EQ(CheckMigemoDictionaryPlace(Path("none")).value_or(""),
              "ローマ字検索の辞書がありません: " + Path("none"));
    {
        std::ofstream(Path("huge"));
    }
    fs::resize_file(Path("huge"), MaxMigemoFileBytes + 1);
    EXPECT_EQ(Fault(Path("huge")),
              "ローマ字検索の辞書を読めません: " + Path("huge") + " (大きすぎます)");
    // Debian's: what to install when it is missing, and how to build it when
    // cmigemo-common came without skkdic and left it empty
    const std::string debian = DebianMigemoDictionary;
    std::string debianFault;  // none where it is built, as in CI
    if (!fs::exists(debian))
        debianFault = "ローマ字検索には辞書が必要です (sudo apt install skkdic cmigemo-common)";
    else if (fs::file_size(debian) == 0)
        debianFault = "ローマ字検索の辞書が空です: " + debian +
                      " (sudo apt install skkdic の後、sudo update-cmigemo-dict で作ります)";
    EXPECT_EQ(CheckMigemoDictionaryPlace(debian).value_or(""), debianFault);
}

// A letter's words are those of the kana that roma2hira.dat begins with
// it, beside the dictionary: without the table «k» reads only «k...».
TEST_F(Dictionary, LetterCountsTheKanaOfItsTable)
{
    const std::uint64_t half = MaxMigemoWordsPerStart / 2;
    WriteFile(Path(), ManyWords(J("か"), half) + ManyWords(J("き"), half) + ManyWords("k", 1));
    EXPECT_EQ(Fault(Path()), "(accepted)");
    WriteFile(Path("roma2hira.dat"), J("# a comment\nka\tか\nki  き\n"));
    EXPECT_EQ(Fault(Path()),
              "ローマ字検索の辞書を読めません: " + Path() + " (「k」で始まる読みの語が多すぎます)");
    WriteFile(Path("roma2hira.dat"), std::string(MaxMigemoTableBytes + 1, '#'));
    EXPECT_EQ(Fault(Path()),
              "ローマ字検索の辞書を読めません: " + Path("roma2hira.dat") + " (大きすぎます)");
}

// libmigemo reads its tables from the dictionary's folder too.
TEST_F(Dictionary, TablesBesideItAreCheckedToo)
{
    WriteFile(Path(), "ka\tx\n");
    EXPECT_EQ(Fault(Path()), "(accepted)");  // no tables: libmigemo does without
    WriteFile(Path("roma2hira.dat"), std::string("ka\t\x82\xa9\n\x00\n", 8));
    EXPECT_EQ(Fault(Path()), "ローマ字検索の辞書を読めません: " + Path("roma2hira.dat") +
                                 " (2 行目: 制御文字があります)");
}

TEST_F(Dictionary, UnavailableExpanderNamesTheFileEveryTime)
{
    REQUIRE_DICTIONARY();  // the library must load to reach the dictionary
    WriteFile(Path(), std::string("\x00\x01", 2));
    TRomajiExpander expander(Path());
    EXPECT_EQ(expander.Unavailable(), "");  // there and not empty: only opening tells
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            expander.Expand("ka");
            FAIL() << "no fault";
        } catch (const ERomajiUnavailable& e) {
            EXPECT_EQ(e.Message(), "ローマ字検索の辞書を読めません: " + Path() +
                                       " (1 行目: 制御文字があります)");
        }
    }
    TRomajiExpander missing(Path("none"));
    EXPECT_EQ(missing.Unavailable(), "ローマ字検索の辞書がありません: " + Path("none"));
}

// ---- libmigemo in its child ----------------------------------------------

// What the checks refuse, handed to libmigemo all the same: its process
// ends on the huge key, this one goes on, and romaji search stays
// unavailable with the reason.
TEST_F(Dictionary, CrashOfLibmigemoEndsOnlyItsChild)
{
    REQUIRE_DICTIONARY();
    WriteFile(Path(), "ka\tx\n" + std::string(1'000'000, 'k') + "\tx\n");
    TRomajiOptions unchecked;
    unchecked.CheckFiles = false;
    TRomajiExpander expander(Path(), unchecked);
    // AddressSanitizer's handler takes the signal and ends the child itself:
    // with an exit status, or by SIGABRT where it is told to abort.
    const std::string said = "libmigemo が異常終了したため、ローマ字検索を止めました";
    const std::string dictionary = ": 辞書 " + Path();
    const std::vector<std::string> crashed =
        SanitizerBuild
            ? std::vector<std::string>{said + dictionary, said + " (シグナル 6)" + dictionary}
            : std::vector<std::string>{said + " (シグナル 11)" + dictionary};
    const auto isCrash = [&](const std::string& message) {
        return std::find(crashed.begin(), crashed.end(), message) != crashed.end();
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            expander.Expand("k");  // «k» reads the huge key's trie
            FAIL() << "no fault";
        } catch (const ERomajiUnavailable& e) {
            EXPECT_TRUE(isCrash(e.Message())) << e.Message();
        }
    }
    EXPECT_TRUE(isCrash(expander.Unavailable())) << expander.Unavailable();
    EXPECT_EQ(expander.ChildPid(), 0);
}

// A child that does not answer (stopped here) fails the query at its
// deadline, and only it: the next query has a child of its own.
TEST_F(Dictionary, QueryPastItsDeadlineFailsAlone)
{
    REQUIRE_DICTIONARY();
    TRomajiOptions quick;
    quick.Deadlines.Query = std::chrono::milliseconds(300);
    TRomajiExpander expander(DebianMigemoDictionary, quick);
    EXPECT_NE(expander.Expand("toukyou"), "");
    const pid_t stopped = expander.ChildPid();
    ASSERT_NE(stopped, 0);
    ASSERT_EQ(kill(stopped, SIGSTOP), 0);
    try {
        expander.Expand("gaido");
        FAIL() << "no fault";
    } catch (const ERomajiTimedOut& e) {
        EXPECT_EQ(e.Message(),
                  "libmigemo が時間内に終わらなかったため、この検索を止めました: 辞書 " +
                      std::string(DebianMigemoDictionary));
    }
    EXPECT_EQ(expander.Expand("gaido"), RealDictionary().Expand("gaido"));
    EXPECT_NE(expander.ChildPid(), stopped);
    EXPECT_EQ(expander.Unavailable(), "");
}

// An expander that goes while its worker waits on a stopped child ends at
// once, and takes the child with it.
TEST_F(Dictionary, ExpanderGoesWithItsChild)
{
    REQUIRE_DICTIONARY();
    pid_t child = 0;
    {
        TRomajiExpander expander(DebianMigemoDictionary);
        expander.Expand("toukyou");
        child = expander.ChildPid();
        ASSERT_EQ(kill(child, SIGSTOP), 0);
        expander.ExpandLater("gaido", [](const std::string&, std::exception_ptr) {
            ADD_FAILURE() << "a request of an expander that went was answered";
        });
    }
    EXPECT_NE(kill(child, 0), 0);  // reaped: no such process
}

// QCARD_MIGEMO_DICT names another dictionary, with Debian's tables copied
// beside it.
TEST_F(Dictionary, NamedByTheEnvironment)
{
    REQUIRE_DICTIONARY();
    WriteFile(Path(), J("とうきょう\t凍況\n"));
    for (const char* table : MigemoTableFiles)
        fs::copy_file(fs::path(DebianMigemoDictionary).parent_path() / table, Path(table));
    ASSERT_EQ(setenv(TRomajiExpander::DictionaryVariable, Path().c_str(), 1), 0);
    TRomajiExpander named;
    unsetenv(TRomajiExpander::DictionaryVariable);
    EXPECT_EQ(named.DictionaryPath(), Path());
    const std::string pattern = Cp932ToUtf8(named.Expand("toukyou"));
    EXPECT_NE(pattern.find("凍況"), std::string::npos) << pattern;
    EXPECT_EQ(pattern.find("東京"), std::string::npos)
        << pattern;  // Debian's word list is not read
    EXPECT_EQ(TRomajiExpander().DictionaryPath(), DebianMigemoDictionary);
}

}  // namespace

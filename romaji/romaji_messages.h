// The texts romaji search shows people (UTF-8), in one place. Each fault
// that a user can mend names what to install or the file that is wrong.
#pragma once

#include <string>

namespace RomajiMessages {

inline constexpr const char* NoLibrary =
    "ローマ字検索には libmigemo1 が必要です (sudo apt install libmigemo1)";
// cmigemo-common builds Debian's dictionary from skkdic's word list when it
// is installed, and without skkdic leaves an empty file.
inline constexpr const char* NoDebianDictionary =
    "ローマ字検索には辞書が必要です (sudo apt install skkdic cmigemo-common)";
inline constexpr const char* EmptyDebianDictionaryFix =
    " (sudo apt install skkdic の後、sudo update-cmigemo-dict で作ります)";
inline constexpr const char* NotBuilt =
    "この q_card はローマ字検索なしでビルドされています (libmigemo-dev "
    "を入れてビルドし直してください)";
inline constexpr const char* QueryFailed = "ローマ字検索の展開に失敗しました";
inline constexpr const char* Stopped = "ローマ字検索を止めました";

// A query's fault (ERegExpParser), and a reason a dictionary file is
// refused (for Unreadable).
inline constexpr const char* NotRegularFile = "普通のファイルではありません";
inline constexpr const char* TooLarge = "大きすぎます";
inline constexpr const char* ControlByte = "制御文字があります";
inline constexpr const char* KeyTooLong = "見出しが長すぎます";
inline constexpr const char* WordTooLong = "語が長すぎます";
inline constexpr const char* NotCp932 = "code page 932 の文字ではありません";
inline constexpr const char* TooManyWords = "同じ見出しの語が多すぎます";

// `limit`: the longest query in bytes.
inline std::string QueryTooLong(std::size_t limit)
{
    return "ローマ字検索の文字列が長すぎます (" + std::to_string(limit) + " バイトまで)";
}
// `start`: the character or the romaji letter (UTF-8) the words' readings
// begin with.
inline std::string TooManyWordsFor(const std::string& start)
{
    return "「" + start + "」で始まる読みの語が多すぎます";
}
inline std::string NoChild(const std::string& why)
{
    return "ローマ字検索の処理を始められません: " + why;
}
// `signal` 0: the child ended without a signal of its own.
inline std::string Crashed(const std::string& path, int signal)
{
    const std::string how = signal != 0 ? " (シグナル " + std::to_string(signal) + ")" : "";
    return "libmigemo が異常終了したため、ローマ字検索を止めました" + how + ": 辞書 " + path;
}
inline std::string TimedOut(const std::string& path)
{
    return "libmigemo が時間内に終わらなかったため、この検索を止めました: 辞書 " + path;
}

inline std::string NoDictionary(const std::string& path)
{
    return "ローマ字検索の辞書がありません: " + path;
}
inline std::string EmptyDictionary(const std::string& path)
{
    return "ローマ字検索の辞書が空です: " + path;
}
// `line` 0: the reason is the whole file's.
inline std::string Unreadable(const std::string& path, long line, const char* reason)
{
    const std::string where = line > 0 ? std::to_string(line) + " 行目: " : std::string();
    return "ローマ字検索の辞書を読めません: " + path + " (" + where + reason + ")";
}
// `what`: the path, or a file error that names it.
inline std::string CannotOpen(const std::string& what)
{
    return "ローマ字検索の辞書を開けません: " + what;
}

}  // namespace RomajiMessages

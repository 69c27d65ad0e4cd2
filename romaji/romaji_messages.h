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
inline constexpr const char* NotCp932Query = "code page 932 の文字ではありません";

// Reasons a dictionary file is refused, for Unreadable.
inline constexpr const char* NotRegularFile = "普通のファイルではありません";
inline constexpr const char* TooLarge = "大きすぎます";
inline constexpr const char* ControlByte = "制御文字があります";
inline constexpr const char* LineTooLong = "行が長すぎます";
inline constexpr const char* NotCp932 = "code page 932 の文字ではありません";
inline constexpr const char* TooManyWords = "同じ見出しの語が多すぎます";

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

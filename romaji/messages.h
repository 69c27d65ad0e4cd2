// The texts romaji search shows people, exactly as they are to be seen
// (UTF-8), each once. Each fault that a user can mend names what to install
// or the file that is wrong.
//
// Takes:    nothing; constants read by the romaji stages.
// Hands on: whole messages, and the fixed pieces of those composed at run
//           time (a piece ending in ": " or " (" takes the path or the
//           reason after it; one starting with " " follows a number).
// Invariant: the romaji stages raise and return their faults from this list
//           and from nowhere else.
// Tests:    tests/romaji/test_romaji.cpp compares the texts that reach a
//           person.
#pragma once

// What to install, or how this build was made.
inline constexpr const char* RJ_MsgNoLibrary =
    "ローマ字検索には libmigemo1 が必要です (sudo apt install libmigemo1)";
// cmigemo-common builds Debian's dictionary from skkdic's word list when it
// is installed, and without skkdic leaves an empty file.
inline constexpr const char* RJ_MsgNoDebianDictionary =
    "ローマ字検索には辞書が必要です (sudo apt install skkdic cmigemo-common)";
inline constexpr const char* RJ_MsgEmptyDebianDictionaryFix =
    " (sudo apt install skkdic の後、sudo update-cmigemo-dict で作ります)";
inline constexpr const char* RJ_MsgNotBuilt =
    "この q_card はローマ字検索なしでビルドされています (libmigemo-dev "
    "を入れてビルドし直してください)";

// The helper process and its queries.
inline constexpr const char* RJ_MsgQueryFailed = "ローマ字検索の展開に失敗しました";
inline constexpr const char* RJ_MsgStopped = "ローマ字検索を止めました";
inline constexpr const char* RJ_MsgNoChild = "ローマ字検索の処理を始められません: ";
inline constexpr const char* RJ_MsgCrashed =
    "libmigemo が異常終了したため、ローマ字検索を止めました";
inline constexpr const char* RJ_MsgCrashSignal = " (シグナル ";  // then the number and ")"
inline constexpr const char* RJ_MsgTimedOut =
    "libmigemo が時間内に終わらなかったため、この検索を止めました";
inline constexpr const char* RJ_MsgDictionaryIs = ": 辞書 ";  // after Crashed or TimedOut

// A query's fault (ERegExpParser).
inline constexpr const char* RJ_MsgQueryTooLong = "ローマ字検索の文字列が長すぎます (";
inline constexpr const char* RJ_MsgBytesAtMost = " バイトまで)";

// The dictionary's place, then a reason it is refused (after Unreadable).
inline constexpr const char* RJ_MsgNoDictionary = "ローマ字検索の辞書がありません: ";
inline constexpr const char* RJ_MsgEmptyDictionary = "ローマ字検索の辞書が空です: ";
inline constexpr const char* RJ_MsgCannotOpen = "ローマ字検索の辞書を開けません: ";
inline constexpr const char* RJ_MsgUnreadable = "ローマ字検索の辞書を読めません: ";
inline constexpr const char* RJ_MsgAtLine = " 行目: ";  // after the line's number
inline constexpr const char* RJ_MsgNotRegularFile = "普通のファイルではありません";
inline constexpr const char* RJ_MsgTooLarge = "大きすぎます";
inline constexpr const char* RJ_MsgControlByte = "制御文字があります";
inline constexpr const char* RJ_MsgKeyTooLong = "見出しが長すぎます";
inline constexpr const char* RJ_MsgWordTooLong = "語が長すぎます";
inline constexpr const char* RJ_MsgNotCp932 = "コードページ932の文字ではありません";
inline constexpr const char* RJ_MsgTooManyWords = "同じ見出しの語が多すぎます";
// Around the character or the romaji letter the words' readings begin with.
inline constexpr const char* RJ_MsgTooManyWordsForOpen = "「";
inline constexpr const char* RJ_MsgTooManyWordsForClose = "」で始まる読みの語が多すぎます";

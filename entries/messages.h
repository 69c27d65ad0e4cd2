// The entries layer's fixed texts for people, exactly as they are to be seen
// (UTF-8), each once: a list file that cannot be read or kept whole, and the
// reasons a line is not imported or an entry not exported.
//
// Takes:    nothing; constants read by the entries' units.
// Hands on: whole messages, and the fixed pieces of the reasons composed at
//           run time (...Head before the bytes or the character named, the
//           plain name after it).
// Invariant: every fixed Japanese text of entries/ is here and nowhere else.
// Tests:    tests/entries/test_light_strings.cpp (the list file) and
//           tests/app/test_list_command.cpp (the reasons, through --import
//           and --export) look for these texts.
#pragma once

// The list in memory and its file.
inline constexpr const char* EN_MsgIndexOutOfRange = "インデックスがリストの範囲を超えています";
inline constexpr const char* EN_MsgEntryTooLong = "4 GB を超える項目は扱えません";
inline constexpr const char* EN_MsgDataAfterCtrlZ =
    "Ctrl+Z（文字コード 26）の後ろにもデータがあるため、ファイル全体は読み込めませんでした。"
    "この一覧はこのファイルに保存しません。";
inline constexpr const char* EN_MsgStreamNotWritten = "ストリームに書き込めませんでした";

// Why a line is not imported, or an entry not exported.
inline constexpr const char* EN_MsgNul =
    "NUL 文字 (U+0000) があります (UTF-16 やバイナリのファイルではありませんか)";
inline constexpr const char* EN_MsgCtrlZ =
    "Ctrl+Z (U+001A) はデータファイルの終わりの印になるため入れられません";
// When a text fails as a whole although each of its characters converts on
// its own: never seen, but a refusal still needs a reason.
inline constexpr const char* EN_MsgNotConvertible = "この行は変換できません";
inline constexpr const char* EN_MsgNotUtf8Head = "UTF-8 の文字ではないバイト ";
inline constexpr const char* EN_MsgNotCp932Head = "コードページ932の文字ではないバイト ";
inline constexpr const char* EN_MsgNoCp932Character = ") はコードページ932にない文字です";
inline constexpr const char* EN_MsgChangedTail = " (コードページ932では別の文字として入ります)";
inline constexpr const char* EN_MsgLineBreak = "項目の中に改行があり、一行に書き出せません";

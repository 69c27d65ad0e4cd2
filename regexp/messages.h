// The engine's fixed messages, exactly as the user is to see them (UTF-8,
// the display's encoding).
//
// Takes:    nothing; constants read by every stage.
// Hands on: pattern errors, raised as ERegExpParser with the position of the
//           stage that found them: the character readers and the scanner
//           (RE_MsgBadDoubleByte .. RE_MsgBadRange), the parser
//           (RE_MsgExtraChars .. RE_MsgBadCharClass), and every size bound of
//           a compile (RE_MsgTooComplex); and the internal faults that no
//           pattern reaches, raised as Exception (the last two).
// Invariant: every stage raises from this list and from nowhere else; each
//           text stands here once, and the stages' headers name the
//           constants rather than repeating the texts.
// Tests:    tests/regexp/test_messages.cpp (one table over every pattern
//           error, through every stage).
#pragma once

inline constexpr const char* RE_MsgBadDoubleByte = "不正な２バイト文字コードです。";
inline constexpr const char* RE_MsgNeedCharAfterBackslash = "\"\\\"の次には文字が必要です。";
inline constexpr const char* RE_MsgBadHex = "不正な１６進数コード表記です。";
inline constexpr const char* RE_MsgBadOct = "不正な８進数コード表記です。";
inline constexpr const char* RE_MsgNeedRBracket = "右ブラケット\"]\"が必要です";
inline constexpr const char* RE_MsgBadRange = "不正なキャラクタ範囲です";

inline constexpr const char* RE_MsgExtraChars = "正規表現に余分な文字があります";
inline constexpr const char* RE_MsgNeedRPar = "右(閉じ)括弧が必要です";
inline constexpr const char* RE_MsgNeedPrimary = "普通の文字、または左括弧\"(\"が必要です";
inline constexpr const char* RE_MsgBadCharClass = "不正なキャラクタクラス指定です。";

inline constexpr const char* RE_MsgTooComplex = "正規表現が複雑すぎます";

inline constexpr const char* RE_MsgTreeFatal = "TREParseTree : 致命的エラー";
inline constexpr const char* RE_MsgNFAUnknownNode =
    "This cannot happen in TRE_NFA.GenerateStateList";

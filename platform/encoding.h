// The one place where text changes encoding.
//
// Data strings (entries, patterns, dictionary rows) are CP932 bytes; texts
// for people are UTF-8. The conversion uses iconv's "CP932" (the Microsoft
// mapping: U+FF5E <-> 0x8160, U+FF0D <-> 0x817C). A text that cannot be
// converted whole raises EConvertError: no character is ever dropped.
//
// A few characters convert without a fault but come back as others
// (U+301C 〜 is stored as 0x8160, which is ～ U+FF5E). What stores text
// for good (the edit box, an import) converts with TryUtf8ToCp932Stored,
// which says what comes back: the text as the stored bytes read, and each
// character that changed on the way. ¥ (U+00A5) and ‾ (U+203E) are stored
// as the full-width ￥ and ￣ (0x818F, 0x8150), which come back as
// themselves; iconv would give 0x5C and 0x7E, which read as "\" and "~".
// Invariants: Cp932 converted back is Utf8, always; Changes lists, in
// order, every place where Utf8 differs from the text given, one
// character for one.
// Tests: tests/platform/test_encoding.cpp (Cp932Stored: every character of
// Unicode against iconv both ways).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exception.h"

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

std::string Cp932ToUtf8(std::string_view cp932);  // raises EConvertError
std::string Utf8ToCp932(std::string_view utf8);   // raises EConvertError

// The same conversions without an exception: false when `in` cannot be
// converted whole; `out` is then left empty.
bool TryCp932ToUtf8(std::string_view cp932, std::string& out);
bool TryUtf8ToCp932(std::string_view utf8, std::string& out);

// A character that CP932 stores as another: both in UTF-8.
struct TCharChange {
    std::string From, To;
    bool operator==(const TCharChange&) const = default;
};

struct TStoredText {
    std::string Cp932;                 // the bytes to store
    std::string Utf8;                  // what they read as
    std::vector<TCharChange> Changes;  // where that differs from the text given
};

// Converts UTF-8 text for storing. False when `utf8` is not UTF-8 or holds a
// character that CP932 cannot hold at all; `out` is then left empty.
bool TryUtf8ToCp932Stored(std::string_view utf8, TStoredText& out);

// The character CP932 stores for the UTF-8 character `c` in place of the
// one iconv picks, or `c` itself: "￥" for "¥", "￣" for "‾".
std::string_view StoredFormOf(std::string_view c);

// The length of the well-formed UTF-8 sequence at the start of `s` (which
// is not empty), with its code point in `cp`; 0 when there is none there
// (a stray or cut-off byte, an overlong form, a surrogate, beyond U+10FFFF).
std::size_t DecodeUtf8(std::string_view s, char32_t& cp);
// Whether `text` is well-formed UTF-8 throughout.
bool IsUtf8(std::string_view text);

// The one place where text changes encoding.
//
// Data strings (entries, patterns, dictionary rows) are CP932 bytes; texts
// for people are UTF-8. The conversion uses iconv's "CP932" (the Microsoft
// mapping: U+FF5E <-> 0x8160, U+FF0D <-> 0x817C). A text that cannot be
// converted whole raises EConvertError: no character is ever dropped or
// replaced silently.
#pragma once

#include <string>
#include <string_view>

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

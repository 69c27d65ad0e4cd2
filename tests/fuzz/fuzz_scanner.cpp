// Arbitrary bytes as a pattern: the scanner, the character routines and the
// preprocessor with the fuzzy-character dictionary on.
//
// Checked on every input:
//  - scanning ends (retk_End or ERegExpParser) within length + 1 tokens, and
//    Index() stays in 1 .. length + 1;
//  - UngetREChar agrees with a plain walk from the first byte;
//  - the fuzzy pass raises exactly when plain scanning raises, with the same
//    message and position, and (for a pattern without zero bytes) what it
//    produces scans without error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/mbcs.h"
#include "regexp/fuzzy_dic.h"
#include "regexp/preprocessor.h"
#include "regexp/scanner.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

struct ScanError {
    std::string message;
    int pos;
};

// Scans the whole text; the error, if any.
std::optional<ScanError> ScanAll(const std::string& text)
{
    TREScanner scanner(text);
    const int last = static_cast<int>(text.size()) + 1;
    try {
        for (int n = 0; n <= last; ++n) {
            const TREToken kind = scanner.GetToken();
            Check(scanner.Index() >= 1 && scanner.Index() <= last);
            if (kind == retk_End) return std::nullopt;
        }
    } catch (const ERegExpParser& e) {
        return ScanError{e.Message(), e.ErrorPos};
    }
    std::abort();  // more tokens than bytes: the scanner does not advance
}

// The definition of stepping back: walk from the first byte.
int ReferenceUnget(const std::string& s, int index)
{
    const int len = static_cast<int>(s.size());
    if (index <= 1 || index > len + 1) return index;
    if (index >= 3) {
        // The first zero byte, in any role, ends the walk.
        const std::size_t zero = s.find('\0');
        const int walkEnd = zero == std::string::npos ? len : static_cast<int>(zero);
        bool lead = false;
        for (int i = 1; index - 2 <= walkEnd && i <= index - 2; ++i) {
            lead = IsDBCSLeadByte(static_cast<unsigned char>(s[static_cast<std::size_t>(i - 1)]));
            if (lead && i < index - 2) {
                ++i;  // the trail byte
                lead = false;
            }
        }
        if (lead) return index - 2;
    }
    return index - 1;
}

void CheckUnget(const std::string& s)
{
    if (s.size() > 256) return;  // the reference is quadratic
    for (int index = 0; index <= static_cast<int>(s.size()) + 2; ++index) {
        int got = index;
        UngetREChar(s, got);
        Check(got == ReferenceUnget(s, index));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckUnget(text);
    const std::optional<ScanError> scanError = ScanAll(text);

    TREPreProcessor pre;
    pre.FuzzyCharDicList().push_back(&FuzzyCharDic());
    pre.SetUseFuzzyCharDic(true);
    pre.SetTargetRegExp(text);
    try {
        pre.Run();
    } catch (const ERegExpParser& e) {
        Check(scanError.has_value() && scanError->message == e.Message() &&
              scanError->pos == e.ErrorPos);
        Check(pre.ProcessedRegExp().empty());
        return 0;
    }
    Check(!scanError.has_value());
    // A zero byte reads as the end of the pattern, but one that ends a
    // double-byte character or an escape is read past, and from there on the
    // step-back walk counts bytes as single: the copied text may then end in
    // a lead byte. Only zero-free patterns must widen into valid patterns.
    if (text.find('\0') == std::string::npos) Check(!ScanAll(pre.ProcessedRegExp()).has_value());
    return 0;
}

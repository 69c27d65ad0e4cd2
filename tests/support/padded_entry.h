// A text laid out as the list keeps an entry: its bytes, a zero byte, then
// bytes of any value up to TAWKStr::EntryPadding after its end, which
// MatchEntry may read, in a block of exactly that size, so that the address
// sanitizer sees a read past the padding. Test-only.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "regexp/awk_str.h"

class TPaddedEntry {
public:
    // After: the bytes behind the zero byte (cycled to fill the padding);
    // by default the text's own, so that a pass that looked past the end
    // would find there what the text holds.
    explicit TPaddedEntry(std::string_view Text, std::string_view After = {})
        : FSize(Text.size()), FBytes(new char[Text.size() + TAWKStr::EntryPadding])
    {
        if (After.empty()) After = Text.empty() ? std::string_view("x") : Text;
        std::copy(Text.begin(), Text.end(), FBytes.get());
        FBytes[FSize] = '\0';
        for (std::size_t i = 1; i < TAWKStr::EntryPadding; ++i)
            FBytes[FSize + i] = After[(i - 1) % After.size()];
    }
    std::string_view View() const noexcept { return {FBytes.get(), FSize}; }
    const unsigned char* Bytes() const noexcept
    {
        return reinterpret_cast<const unsigned char*>(FBytes.get());
    }

private:
    std::size_t FSize;
    std::unique_ptr<char[]> FBytes;
};

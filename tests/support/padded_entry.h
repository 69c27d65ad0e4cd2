// A text laid out as the list keeps an entry: its bytes, a zero byte, then
// bytes of any value up to TAWKStr::EntryPadding after its end, which
// MatchEntry may read. Test-only.
#pragma once

#include "regexp/awk_str.h"

#include <string>
#include <string_view>

class TPaddedEntry {
public:
    // After: the bytes behind the zero byte (cycled to fill the padding);
    // by default the text's own, so that a pass that looked past the end
    // would find there what the text holds.
    explicit TPaddedEntry(std::string_view Text, std::string_view After = {}) : FSize(Text.size())
    {
        if (After.empty())
            After = Text.empty() ? std::string_view("x") : Text;
        FBytes.assign(Text);
        FBytes.push_back('\0');
        while (FBytes.size() < FSize + TAWKStr::EntryPadding)
            FBytes.push_back(After[(FBytes.size() - FSize - 1) % After.size()]);
    }
    std::string_view View() const noexcept { return {FBytes.data(), FSize}; }
    const unsigned char* Bytes() const noexcept { return reinterpret_cast<const unsigned char*>(FBytes.data()); }

private:
    std::string FBytes;
    std::size_t FSize;
};

#include "platform/comma_text.h"

#include "platform/mbcs.h"

namespace {

// The splitter reads at most this many bytes of its text, the size of the
// buffer that the host platform's string list copies the text into.
constexpr std::size_t MaxCommaTextBytes = 4095;

bool IsBlank(char c)
{
    return c >= 0x01 && c <= 0x20;
}

// The part of `text` that is split: its first MaxCommaTextBytes bytes, less
// a double-byte character that the limit would cut in two.
std::string_view SplitPart(std::string_view text)
{
    if (text.size() <= MaxCommaTextBytes) return text;
    std::size_t end = 0;
    while (end < MaxCommaTextBytes) {
        const std::size_t n = DBCSCharLength(text, end);
        if (end + n > MaxCommaTextBytes) break;
        end += n;
    }
    return text.substr(0, end);
}

struct Cursor {
    std::string_view s;
    std::size_t i = 0;
    bool AtEnd() const { return i >= s.size(); }
    char Peek() const { return s[i]; }
    void SkipBlanks()
    {
        while (!AtEnd() && IsBlank(Peek())) ++i;
    }
};

std::string QuotedItem(Cursor& c)
{
    std::string item;
    ++c.i;  // opening mark
    while (!c.AtEnd()) {
        char ch = c.Peek();
        ++c.i;
        if (ch != '"') {
            item += ch;
        } else if (!c.AtEnd() && c.Peek() == '"') {
            item += '"';
            ++c.i;
        } else {
            break;  // closing mark
        }
    }
    return item;
}

std::string PlainItem(Cursor& c)
{
    std::size_t start = c.i;
    while (!c.AtEnd() && c.Peek() != ',' && !IsBlank(c.Peek())) ++c.i;
    return std::string(c.s.substr(start, c.i - start));
}

}  // namespace

std::vector<std::string> SplitCommaText(std::string_view text)
{
    std::vector<std::string> items;
    Cursor c{SplitPart(text)};
    c.SkipBlanks();
    if (c.AtEnd()) return items;
    while (true) {
        items.push_back(!c.AtEnd() && c.Peek() == '"' ? QuotedItem(c) : PlainItem(c));
        c.SkipBlanks();
        if (c.AtEnd()) break;
        if (c.Peek() == ',') {
            ++c.i;
            c.SkipBlanks();
        }
    }
    return items;
}

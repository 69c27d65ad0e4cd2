/*
 * Holds a settings file in memory as a list of raw lines and looks up or edits integers directly
 * in that list. The constructor splits the text once. After that, reads and writes find their
 * place by scanning the lines from the top with the same section and key parsers, so both settle
 * on the first section of a given name. Edits stay in memory until UpdateFile joins the lines and
 * writes the whole file.
 */
#include "platform/ini_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <optional>

#include "platform/exception.h"
#include "platform/mbcs.h"
#include "platform/text_file.h"

namespace {

std::string_view Trim(std::string_view s)
{
    // A carriage return counts as blank because lines from a CR LF file still carry theirs at the
    // end.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AnsiUpperChar(static_cast<unsigned char>(a[i])) !=
            AnsiUpperChar(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The section name of a line "[name]", or nothing.
std::optional<std::string_view> SectionOf(std::string_view line)
{
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    // The first closing bracket ends the name and the rest of the line is ignored, so "[a] x]"
    // names "a".
    auto close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

// Splits "key=value"; false for any other line (comments included).
bool KeyValueOf(std::string_view line, std::string_view& key, std::string_view& value)
{
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[') return false;
    // Only the first equals sign splits, so "a=b=c" gives key "a" and value "b=c".
    auto eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    // The length test keeps a lone quote from serving as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return true;
}

int DigitValue(char c, int base)
{
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    // Letters yield 10 to 15, so base 10 rejects them here, as it does the -1 of other characters.
    return d < base ? d : -1;
}

}  // namespace

bool ParseIniInteger(std::string_view text, int& value)
{
    std::string_view s = Trim(text);
    bool hex = false;
    // A bare "0x" is not taken as a prefix; it goes on as decimal and fails at the "x".
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        hex = true;
        s.remove_prefix(2);
    }
    if (!hex && !s.empty() && s.front() == '$') {
        hex = true;
        s.remove_prefix(1);
    }
    bool negative = false;  // a sign belongs to decimal values only
    if (!hex && !s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    const int base = hex ? 16 : 10;
    // Decimal values must fit 32 bits with their sign; hexadecimal ones may
    // use all 32 bits, as a two's complement pattern.
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t v = 0;
    for (char c : s) {
        int d = DigitValue(c, base);
        if (d < 0) return false;
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        // Checking after each digit keeps v within 32 bits before the next multiplication, so 64
        // bits cannot overflow however long the text is.
        if (v > limit) return false;
    }
    std::int64_t signedValue =
        negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
    // Going through 32 unsigned bits turns "$FFFFFFFF" into -1, while "-2147483648" keeps its
    // value.
    value = static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(signedValue)));
    return true;
}

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName))
{
    struct stat st {};
    if (::stat(FFileName.c_str(), &st) != 0) {
        if (errno == ENOENT) return;  // a missing file reads as an empty one
        throw EInOutError(FFileName, errno);
    }
    std::string text = ReadWholeFile(FFileName, MaxFileSize);
    FFinalBreak = text.empty() || text.back() == '\n';
    std::size_t start = 0;
    while (start < text.size()) {
        auto nl = text.find('\n', start);
        // An unterminated last line runs to the end of the text; a final break adds no extra empty
        // line.
        if (nl == std::string::npos) nl = text.size();
        FLines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    FCrLf = !FLines.empty() && !FLines.front().empty() && FLines.front().back() == '\r';
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const
{
    bool inSection = false;
    for (const std::string& line : FLines) {
        if (auto name = SectionOf(line)) {
            if (inSection) break;
            inSection = SameText(*name, section);
            continue;
        }
        std::string_view k, v;
        if (inSection && KeyValueOf(line, k, v) && SameText(k, key)) {
            int value;
            // The first matching key decides: if its value is junk the default is returned, and
            // later duplicates are not tried.
            return ParseIniInteger(v, value) ? value : defaultValue;
        }
    }
    return defaultValue;
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value)
{
    const std::string eol = FCrLf ? "\r" : "";
    std::size_t i = 0, insertAt = 0;
    bool found = false;
    for (; i < FLines.size(); ++i) {
        if (auto name = SectionOf(FLines[i]); name && SameText(*name, section)) {
            found = true;
            break;
        }
    }
    if (found) {
        insertAt = i + 1;
        for (std::size_t j = i + 1; j < FLines.size() && !SectionOf(FLines[j]); ++j) {
            std::string_view k, v;
            if (KeyValueOf(FLines[j], k, v) && SameText(k, key)) {
                // The key keeps the spelling it has in the file. k points into the line being
                // replaced, so the new text is built in full before the assignment.
                FLines[j] = std::string(k) + "=" + std::to_string(value) + eol;
                return;
            }
            // A new key goes after the section's last non-blank line: with "[A]", "x=1", "", "[B]"
            // it lands at index 2, ahead of the blank separator.
            if (!Trim(FLines[j]).empty()) insertAt = j + 1;
        }
    } else {
        if (!FLines.empty() && !Trim(FLines.back()).empty()) FLines.push_back(eol);
        FLines.push_back("[" + std::string(section) + "]" + eol);
        insertAt = FLines.size();
    }
    if (insertAt == FLines.size()) FFinalBreak = true;  // the new last line is ours
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                  std::string(key) + "=" + std::to_string(value) + eol);
}

void TIniFile::UpdateFile()
{
    std::string text;
    for (const std::string& line : FLines) {
        text += line;
        text += '\n';
    }
    // Every line was given a break above, so the last one is taken off again if the file had none.
    if (!FFinalBreak && !text.empty()) text.pop_back();
    WriteWholeFile(FFileName, text);
}

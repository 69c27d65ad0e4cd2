// Test-only dump and checks of the existence filter; see filter_dump.h.
#include "filter_dump.h"

#include <cstdio>
#include <vector>

#include "platform/mbcs.h"

namespace {

std::string Hex2(unsigned b)
{
    // Twelve chars hold even a full 32-bit unsigned (eight digits and the terminator), so the text
    // is not cut.
    char buf[12];
    std::snprintf(buf, sizeof buf, "%02x", b);
    return buf;
}

std::string RowName(const TMatchFilter& f, std::int32_t row)
{
    if (row == f.FoundRow()) return "F";
    if (row == f.EndRow()) return "E";
    return "R" + std::to_string(row);
}

// The bytes of each class as ranges: "01-60 62-80".
std::vector<std::string> ClassRanges(const TMatchFilter& f)
{
    std::vector<std::string> ranges(static_cast<std::size_t>(f.Width()));
    // The loop header has no step: each pass takes one run of bytes of equal class and goes on
    // behind it. With 01-60 and 62-80 in one class and 61 in another, the first class gets "01-60"
    // and, two passes later, " 62-80".
    for (unsigned b = 0; b < 256;) {
        const std::uint8_t c = f.ClassOf(static_cast<unsigned char>(b));
        unsigned e = b;
        while (e + 1 < 256 && f.ClassOf(static_cast<unsigned char>(e + 1)) == c) ++e;
        std::string& r = ranges[c];
        r += (r.empty() ? "" : " ") + Hex2(b) + (e > b ? "-" + Hex2(e) : "");
        b = e + 1;
    }
    return ranges;
}

// A byte of each class, the first.
std::vector<unsigned char> Representatives(const TMatchFilter& f)
{
    // A class that no byte belongs to would keep 0 here, and CheckPairs passes over 0.
    std::vector<unsigned char> first(static_cast<std::size_t>(f.Width()), 0);
    std::vector<bool> seen(first.size(), false);
    for (unsigned b = 0; b < 256; ++b) {
        const std::uint8_t c = f.ClassOf(static_cast<unsigned char>(b));
        if (!seen[c]) {
            seen[c] = true;
            first[c] = static_cast<unsigned char>(b);
        }
    }
    return first;
}

// StepOrStay and IdleInStartRow ask this before they step on from a row just reached.
bool Final(const TMatchFilter& f, std::int32_t row)
{
    return row == f.FoundRow() || row == f.EndRow();
}

// One step, staying in the found or end row once there.
std::int32_t StepOrStay(const TMatchFilter& f, std::int32_t row, unsigned char b)
{
    return Final(f, row) ? row : f.Step(row, b);
}

// Whether the character that byte b begins brings the filter from its start
// row back to it whatever follows (for a lead byte: every trail byte, and
// the terminator does not find).
bool IdleInStartRow(const TMatchFilter& f, unsigned char b)
{
    const std::int32_t next = f.Step(0, b);
    // A single-byte character is complete after one step, so it is idle only if that step stays in
    // row 0.
    if (!IsDBCSLeadByte(b)) return next == 0;
    // Here the text ends right after the lead byte: going to the end row is allowed, finding is
    // not. The terminator is settled by this test, so the loop over trail bytes starts at 1.
    if (Final(f, next) || f.Step(next, 0) == f.FoundRow()) return false;
    for (unsigned t = 1; t < 256; ++t)
        if (f.Step(next, static_cast<unsigned char>(t)) != 0) return false;
    return true;
}

std::string CheckSkipByte(const TMatchFilter& f)
{
    const std::int32_t skip = f.SkipByte();
    // A negative value means that the filter has no skip byte, which leaves nothing to check.
    if (skip < 0) return "";
    if (skip == 0 || IdleInStartRow(f, static_cast<unsigned char>(skip)))
        return "the skip byte never leaves the start row";
    // With skip byte 61, the filter passes over other bytes while in the start row. If 62 could
    // leave that row too, a match beginning with 62 would be jumped over.
    for (unsigned b = 1; b < 256; ++b)
        if (static_cast<std::int32_t>(b) != skip &&
            !IdleInStartRow(f, static_cast<unsigned char>(b)))
            return "byte " + Hex2(b) + " leaves the start row, yet the filter skips to " +
                   Hex2(static_cast<unsigned>(skip));
    return "";
}

std::string CheckPairs(const TMatchFilter& f)
{
    const std::vector<std::int32_t> hot = f.HotRows();
    if (!f.HasPairs()) return hot.empty() ? "" : "hot rows without a pair table";
    if (hot.empty() || hot[0] != 0) return "the first hot row is not the start row";
    // Row 0 is settled above. A pair that ends on a lead byte can leave the filter in a row one
    // step from the start, and the further hot rows must be of that kind.
    for (std::size_t h = 1; h < hot.size(); ++h) {
        bool reached = false;
        for (unsigned b = 0x81; b < 256 && !reached; ++b)
            reached = IsDBCSLeadByte(static_cast<unsigned char>(b)) &&
                      f.Step(0, static_cast<unsigned char>(b)) == hot[h];
        if (!reached)
            return "hot row R" + std::to_string(hot[h]) +
                   " follows no lead byte from the start row";
    }
    // Both sides read bytes only through their classes, so one byte of each
    // class stands for all of it.
    const std::vector<unsigned char> first = Representatives(f);
    // PairStep takes the position in the hot list, Step the row number: with hot rows 0 and 4, h =
    // 1 goes with row 4.
    for (std::size_t h = 0; h < hot.size(); ++h)
        for (unsigned char b0 : first)
            for (unsigned char b1 : first) {
                if (b0 == 0 || b1 == 0) continue;  // pairs are never taken over the terminator
                // If b0 alone reaches F or E, the entry must name that row whatever b1 is.
                const std::int32_t want = StepOrStay(f, f.Step(hot[h], b0), b1);
                if (f.PairStep(h, b0, b1) != want)
                    return "the pair entry of R" + std::to_string(hot[h]) + " on " + Hex2(b0) +
                           " " + Hex2(b1) + " differs from two steps";
            }
    return "";
}

}  // namespace

std::string DumpFilter(const TMatchFilter* Filter)
{
    if (Filter == nullptr) return "none";
    const TMatchFilter& f = *Filter;
    std::string out;
    for (const std::string& r : ClassRanges(f)) out += (out.empty() ? "" : " | ") + r;
    // These come in class order like the ranges just written, so the nth name in a row belongs to
    // the nth class.
    const std::vector<unsigned char> first = Representatives(f);
    for (std::int32_t row = 0; row < f.RowCount() - 2; ++row) {
        out += "; R" + std::to_string(row);
        for (unsigned char b : first) out += " " + RowName(f, f.Step(row, b));
    }
    if (f.SkipByte() >= 0) out += "; skip " + Hex2(static_cast<unsigned>(f.SkipByte()));
    if (f.HasPairs()) {
        out += "; pairs";
        for (std::int32_t row : f.HotRows()) out += " R" + std::to_string(row);
    }
    return out;
}

std::string CheckFilter(const TMatchFilter& Filter)
{
    const TMatchFilter& f = Filter;
    // Tested first because the loops below take rows 0 to RowCount() - 3 as the ones to step from.
    // Three rows are the least: the start row and the two final ones.
    if (f.RowCount() < 3 || f.FoundRow() != f.RowCount() - 2 || f.EndRow() != f.RowCount() - 1)
        return "the found and end rows are not the last two";
    // Were another byte in the class of 0, Representatives would give 0 for both, and CheckPairs
    // would leave that byte untested.
    for (unsigned b = 1; b < 256; ++b)
        if (f.ClassOf(static_cast<unsigned char>(b)) == f.ClassOf(0))
            return "byte " + Hex2(b) + " shares the terminator's class";
    for (std::int32_t row = 0; row < f.RowCount() - 2; ++row) {
        for (unsigned b = 0; b < 256; ++b) {
            const std::int32_t next = f.Step(row, static_cast<unsigned char>(b));
            if (next < 0 || next >= f.RowCount())
                return "R" + std::to_string(row) + " leads to no row on " + Hex2(b);
        }
        if (!Final(f, f.Step(row, 0)))
            return "R" + std::to_string(row) + " reads on past the terminator";
    }
    // Both checks step on from rows they have reached, so they run only after the loop above has
    // shown that every entry names a row.
    if (std::string e = CheckSkipByte(f); !e.empty()) return e;
    return CheckPairs(f);
}

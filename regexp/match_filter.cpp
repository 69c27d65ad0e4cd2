// Building the existence filter of one pattern's tables.
//
// First a subset construction over the numbered states, with the start state
// added after every character: the character-level form of the filter, one
// row of ClassCount entries per set of live runs. Then its byte form: a row
// per set at a character boundary, a row per (set, kind of lead byte) after
// a lead byte, and the found and end rows; columns are classes of bytes that
// act alike both as a first byte and as the trail of every kind of lead byte.
// Last, the two ways of reading it faster: the skip byte, or else the pair
// table.
#include "regexp/match_filter.h"

#include <algorithm>
#include <cstring>

#include "platform/mbcs.h"
#include "regexp/interner.h"

namespace {

using State = TMatchTables::State;

bool IsLead(std::uint32_t b)
{
    return IsDBCSLeadByte(static_cast<unsigned char>(b));
}

// The character-level search: for each set and class the next set's number.
// Sets are bit vectors over the states; a found set (one holding an
// accepting state) is never expanded. Empty when the sets would exceed
// MaxSets.
//
// Every set holds the start state, so where none of a set's other members
// has a transition the set moves as the start set {start} does: its row is
// the start set's row, and only the classes that another member leaves by
// are worked out (in ascending order, so that sets are numbered as a
// column-by-column construction would number them). An expression of
// thousands of words has hundreds of classes, of which a set's other
// members leave by a few.
struct Search {
    std::vector<std::int32_t> Next;   // sets * ClassCount
    std::vector<std::uint8_t> Found;  // per set
};

Search BuildSearch(const TMatchTables& T, std::size_t MaxSets)
{
    const std::size_t k = static_cast<std::size_t>(T.ClassCount());
    const auto n = static_cast<std::size_t>(T.StateCount());
    const std::size_t words = (n + 63) / 64;
    std::vector<std::vector<std::uint16_t>> leaves(
        n);  // the classes each state has a live target on
    for (std::size_t s = 1; s < n; ++s)
        for (std::size_t c = 0; c < k; ++c)
            if (T.NextOfClass(static_cast<State>(s), static_cast<std::uint16_t>(c)) >= 0)
                leaves[s].push_back(static_cast<std::uint16_t>(c));
    TREInterner<std::uint64_t> sets(words);
    std::vector<std::uint64_t> to(words, 0);
    to[0] = 1;  // the start state, number 0
    sets.Intern(to.data());
    Search search;
    search.Found.assign(1, 0);
    std::vector<State> members;
    std::vector<std::uint8_t> touched(k);
    for (std::int32_t i = 0; i < sets.Count(); ++i) {
        search.Next.resize(static_cast<std::size_t>(i + 1) * k, 0);
        if (search.Found[static_cast<std::size_t>(i)]) continue;  // its row is never read
        members.clear();
        const std::uint64_t* set = sets.Key(i);
        for (std::size_t w = 0; w < words; ++w)
            for (std::uint64_t bits = set[w]; bits != 0; bits &= bits - 1)
                members.push_back(
                    static_cast<State>(w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))));
        std::int32_t* row = &search.Next[static_cast<std::size_t>(i) * k];
        std::fill(touched.begin(), touched.end(), i == 0 ? 1 : 0);
        if (i > 0) {
            std::copy(search.Next.begin(), search.Next.begin() + static_cast<std::ptrdiff_t>(k),
                      row);
            for (State s : members)
                for (std::uint16_t c : leaves[static_cast<std::size_t>(s)]) touched[c] = 1;
        }
        for (std::size_t c = 0; c < k; ++c) {
            if (!touched[c]) continue;
            std::fill(to.begin(), to.end(), 0);
            to[0] = 1;
            bool accepts = false;
            for (State s : members) {
                const State t = T.NextOfClass(s, static_cast<std::uint16_t>(c));
                if (t >= 0) {
                    to[static_cast<std::size_t>(t) / 64] |= std::uint64_t{1} << (t % 64);
                    accepts = accepts || T.Accepted(t);
                }
            }
            const auto [id, added] = sets.Intern(to.data());
            if (added) {
                if (static_cast<std::size_t>(sets.Count()) > MaxSets) return {};
                search.Found.push_back(accepts ? 1 : 0);
            }
            row[c] = id;
        }
    }
    return search;
}

// Kinds of lead bytes: lead bytes with the same row of trail classes and the
// same class as a single byte (before the terminator) act alike.
struct LeadKinds {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> Kinds;  // (row, single-byte class)
    std::array<std::int32_t, 256> KindOf{};
};

LeadKinds FindLeadKinds(const TMatchTables& T)
{
    // A pattern has a few kinds, and there are 60 lead bytes: a walk over
    // the kinds found so far finds each one.
    LeadKinds lk;
    for (std::uint32_t b = 1; b < 256; ++b) {
        if (!IsLead(b)) continue;
        const auto lead = static_cast<unsigned char>(b);
        const std::pair<std::uint16_t, std::uint16_t> key{T.RowOfLead(lead), T.SingleClass(lead)};
        const auto at = std::find(lk.Kinds.begin(), lk.Kinds.end(), key);
        lk.KindOf[b] = static_cast<std::int32_t>(at - lk.Kinds.begin());
        if (at == lk.Kinds.end()) lk.Kinds.push_back(key);
    }
    return lk;
}

// The byte classes: a byte's signature is its role (0 single, 1 lead, 2 the
// terminator), its class or kind, then its class as the trail of each row
// whose trail bytes differ (a uniform row gives every trail the same class).
struct ByteClasses {
    TREInterner<std::uint16_t> Signatures;
    std::vector<std::int32_t> SlotOfRow;  // a row's place in a signature, or -1 when uniform
    std::array<std::uint8_t, 256> ClassOf{};
};

ByteClasses FindByteClasses(const TMatchTables& T, const LeadKinds& lk)
{
    std::vector<std::int32_t> slotOfRow(T.RowCount(), -1);
    std::vector<std::uint16_t> distinctRows;
    for (const auto& [row, single] : lk.Kinds) {
        const auto& r = T.Row(row);
        if (slotOfRow[row] < 0 &&
            std::any_of(r.begin(), r.end(), [&r](std::uint16_t c) { return c != r[0]; })) {
            slotOfRow[row] = static_cast<std::int32_t>(distinctRows.size());
            distinctRows.push_back(row);
        }
    }
    const std::size_t sigWidth = 2 + distinctRows.size();
    ByteClasses bc{TREInterner<std::uint16_t>(sigWidth), std::move(slotOfRow), {}};
    std::vector<std::uint16_t> sig(sigWidth, 0);
    sig[0] = 2;
    bc.ClassOf[0] = static_cast<std::uint8_t>(bc.Signatures.Intern(sig.data()).first);
    for (std::uint32_t b = 1; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        sig[0] = IsLead(b) ? 1 : 0;
        sig[1] = IsLead(b) ? static_cast<std::uint16_t>(lk.KindOf[b]) : T.SingleClass(byte);
        for (std::size_t d = 0; d < distinctRows.size(); ++d)
            sig[2 + d] = T.Row(distinctRows[d])[b];
        bc.ClassOf[b] = static_cast<std::uint8_t>(bc.Signatures.Intern(sig.data()).first);
    }
    return bc;
}

// The byte form of the search: rows of Width entries, each the offset
// (row * Width) of the next row, the found and end rows last.
struct Rows {
    std::vector<std::int32_t> Filter;
    std::array<std::uint8_t, 256> ByteClass{};
    std::int32_t Width = 0;
    std::int32_t Found = 0;  // the found row's offset
};

// The rows a filter of S sets takes: S + S * kinds + 2.
std::size_t RowsOf(std::size_t sets, const LeadKinds& lk)
{
    return sets + sets * lk.Kinds.size() + 2;
}

// Byte 0 leads to the end row, or, after a lead byte, to the found row when
// the lead byte alone as a single byte completes a match.
Rows BuildRows(const TMatchTables& Tables, const Search& search, const LeadKinds& lk,
               const ByteClasses& bc)
{
    const std::vector<std::uint8_t>& Found = search.Found;
    const std::size_t k = static_cast<std::size_t>(Tables.ClassCount());
    const auto& kinds = lk.Kinds;
    const auto width = static_cast<std::size_t>(bc.Signatures.Count());
    const std::size_t sets = Found.size();
    const std::size_t rows = RowsOf(sets, lk);
    // Per column: its role and first-byte class or kind; per kind, the
    // class of each column as its trail.
    std::vector<std::uint16_t> role(width), first(width), trail(kinds.size() * width);
    for (std::size_t c = 0; c < width; ++c) {
        const std::uint16_t* g = bc.Signatures.Key(static_cast<std::int32_t>(c));
        role[c] = g[0];
        first[c] = g[1];
        for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
            const std::int32_t slot = bc.SlotOfRow[kinds[kind].first];
            trail[kind * width + c] = slot < 0 ? Tables.Row(kinds[kind].first)[0] : g[2 + slot];
        }
    }
    const std::size_t endColumn = bc.ClassOf[0];
    auto offset = [width](std::size_t row) { return static_cast<std::int32_t>(row * width); };
    const std::int32_t foundOff = offset(rows - 2);
    const std::int32_t endOff = offset(rows - 1);
    // The row offset after set i reads a character of class c.
    std::vector<std::int32_t> after(sets * k);
    for (std::size_t i = 0; i < sets * k; ++i) {
        const auto to = static_cast<std::size_t>(search.Next[i]);
        after[i] = Found[to] ? foundOff : offset(to);
    }
    std::vector<std::int32_t> filter(rows * width, endOff);
    for (std::size_t set = 0; set < sets; ++set) {
        if (Found[set]) continue;  // never entered: found sets lead to the found row
        const std::int32_t* from = &after[set * k];
        const std::size_t leadRows = sets + set * kinds.size();
        std::int32_t* row = &filter[set * width];
        for (std::size_t c = 0; c < width; ++c)
            row[c] = role[c] == 1 ? offset(leadRows + first[c]) : from[first[c]];
        row[endColumn] = endOff;
        for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
            std::int32_t* pending = &filter[(leadRows + kind) * width];
            const std::uint16_t* cls = &trail[kind * width];
            for (std::size_t c = 0; c < width; ++c) pending[c] = from[cls[c]];
            // A lead byte before the terminator is a single byte.
            pending[endColumn] = from[kinds[kind].second] == foundOff ? foundOff : endOff;
        }
    }
    return Rows{std::move(filter), bc.ClassOf, static_cast<std::int32_t>(width), foundOff};
}

}  // namespace

std::unique_ptr<TMatchFilter> TMatchFilter::Build(const TMatchTables& Tables)
{
    if (!Tables.UsesTable() || Tables.Accepted(Tables.Start())) return nullptr;
    const LeadKinds lk = FindLeadKinds(Tables);
    const ByteClasses bc = FindByteClasses(Tables, lk);
    // The sets whose rows fit in MaxFilterEntries bound the search, which so
    // stops as soon as its result could not be used.
    const std::size_t rowsThatFit =
        MaxFilterEntries / static_cast<std::size_t>(bc.Signatures.Count());
    if (rowsThatFit < RowsOf(1, lk)) return nullptr;
    const std::size_t maxSets = std::min(static_cast<std::size_t>(MaxSearchStates),
                                         (rowsThatFit - 2) / (1 + lk.Kinds.size()));
    const Search search = BuildSearch(Tables, maxSets);
    if (search.Next.empty()) return nullptr;
    Rows rows = BuildRows(Tables, search, lk, bc);
    std::unique_ptr<TMatchFilter> filter(new TMatchFilter);
    filter->FFilter = std::move(rows.Filter);
    filter->FByteClass = rows.ByteClass;
    filter->FWidth = rows.Width;
    filter->FFound = rows.Found;
    filter->FFromIdle = true;
    for (State st = 0; st < Tables.StateCount() && filter->FFromIdle; ++st)
        for (std::uint16_t c = 0; c < Tables.ClassCount() && filter->FFromIdle; ++c)
            filter->FFromIdle = Tables.NextOfClass(st, c) != Tables.Start();
    const std::size_t sets = search.Found.size();
    filter->ChooseSkipByte(sets, lk.KindOf);
    if (filter->FSkipByte < 0) filter->BuildPairs(sets, lk.Kinds.size());
    return filter;
}

// A byte is idle in the start row when the character it begins brings the
// filter back to the start row whatever follows (for a lead byte: every
// trail byte, and the terminator does not find). With a single byte that is
// not idle, every stretch of idle characters can be skipped by searching
// for that byte.
void TMatchFilter::ChooseSkipByte(std::size_t LeadRowsAt,
                                  const std::array<std::int32_t, 256>& KindOf)
{
    const auto width = static_cast<std::size_t>(FWidth);
    const std::size_t kinds = (FFilter.size() / width - 2 - LeadRowsAt) / LeadRowsAt;
    std::vector<std::int8_t> idleKind(kinds, -1);
    auto kindIdle = [&](std::size_t kind) {
        if (idleKind[kind] < 0) {
            const std::size_t at = (LeadRowsAt + kind) * width;
            bool idle = FFilter[at + FByteClass[0]] != FFound;
            for (std::uint32_t t = 1; t < 256 && idle; ++t) idle = FFilter[at + FByteClass[t]] == 0;
            idleKind[kind] = idle ? 1 : 0;
        }
        return idleKind[kind] == 1;
    };
    std::int32_t only = -1;
    for (std::uint32_t b = 1; b < 256; ++b) {
        const bool idle =
            IsLead(b) ? kindIdle(static_cast<std::size_t>(KindOf[b])) : FFilter[FByteClass[b]] == 0;
        if (idle) continue;
        if (only >= 0) return;  // two or more
        only = static_cast<std::int32_t>(b);
    }
    FSkipByte = only;
}

// The hot rows are the start row and the rows after a lead byte from it.
// Each entry is two steps of the filter; the terminator's column is never
// read, since pairs are taken only where both bytes are not zero.
void TMatchFilter::BuildPairs(std::size_t LeadRowsAt, std::size_t Kinds)
{
    const auto width = static_cast<std::size_t>(FWidth);
    const std::size_t hot = 1 + Kinds;
    const std::size_t stride = width * width;
    if (hot * stride > MaxPairEntries || FFilter.size() / width > MaxPairRows) return;
    // The entry for each filter offset that starts a row (indexed by the
    // offset itself): a hot row's start in the pair table, or the exit of
    // that row; every row that is not hot gets an exit, so the loop below
    // is a plain copy.
    std::vector<std::int16_t> code(FFilter.size() + 1, 0);
    std::vector<std::int32_t> hotOffset{0};
    for (std::size_t kind = 0; kind < Kinds; ++kind)
        hotOffset.push_back(static_cast<std::int32_t>((LeadRowsAt + kind) * width));
    std::vector<std::int32_t> exits;
    for (std::size_t off = 0; off < FFilter.size(); off += width) {
        const auto it =
            std::find(hotOffset.begin(), hotOffset.end(), static_cast<std::int32_t>(off));
        if (it != hotOffset.end()) {
            code[off] = static_cast<std::int16_t>(static_cast<std::size_t>(it - hotOffset.begin()) *
                                                  stride);
        } else {
            exits.push_back(static_cast<std::int32_t>(off));
            code[off] = static_cast<std::int16_t>(-static_cast<std::int32_t>(exits.size()));
        }
    }
    std::vector<std::int16_t> pairs(hot * stride);
    for (std::size_t h = 0; h < hot; ++h) {
        for (std::size_t c0 = 0; c0 < width; ++c0) {
            const std::int32_t r1 = FFilter[static_cast<std::size_t>(hotOffset[h]) + c0];
            std::int16_t* out = &pairs[h * stride + c0 * width];
            if (r1 >= FFound) {
                std::fill(out, out + width, code[static_cast<std::size_t>(r1)]);
                continue;
            }
            const std::int32_t* second = &FFilter[static_cast<std::size_t>(r1)];
            for (std::size_t c1 = 0; c1 < width; ++c1)
                out[c1] = code[static_cast<std::size_t>(second[c1])];
        }
    }
    for (std::uint32_t b = 0; b < 256; ++b)
        FPairFirst[b] = static_cast<std::int32_t>(FByteClass[b] * width);
    FPairs = std::move(pairs);
    FPairExit = std::move(exits);
    FHotOffset = std::move(hotOffset);
    FPairStride = static_cast<std::int32_t>(stride);
}

// The filter with skips: at a character boundary in the start row, look
// for the skip byte; an occurrence that is a trail byte ends a character, so
// the search goes on after it; one at a boundary is run byte by byte until
// the filter is back in its start row (always at a boundary) or decided.
const unsigned char* TMatchFilter::AcceptedSkipping(const unsigned char* p) const noexcept
{
    const unsigned char* q = p;
    for (;;) {
        // strchr stops at the skip byte or at the terminator, whichever
        // comes first.
        const auto* x = reinterpret_cast<const unsigned char*>(
            std::strchr(reinterpret_cast<const char*>(q), static_cast<char>(FSkipByte)));
        if (x == nullptr) return nullptr;
        if (!IsDBCSBoundary(q, x)) {
            q = x + 1;
            continue;
        }
        const unsigned char* const from = x;  // in the start row
        std::int32_t off = 0;
        do off = FFilter[static_cast<std::size_t>(off) + FByteClass[*x++]];
        while (off > 0 && off < FFound);
        if (off != 0) return off != FFound ? nullptr : FFromIdle ? from : p;
        q = x;
    }
}

// Pairs while both bytes are there and the filter stays in its hot rows;
// then single bytes until it is back in the start row (pairs again) or
// decided. Within the last byte of the text single bytes finish the run.
// From is the last place seen in the start row.
const unsigned char* TMatchFilter::AcceptedByPairs(const unsigned char* p) const noexcept
{
    const unsigned char* q = p;
    const unsigned char* from = p;
    auto found = [&](std::int32_t off) { return off != FFound ? nullptr : FFromIdle ? from : p; };
    for (;;) {
        std::int32_t h = 0;
        std::int32_t off = 0;
        for (;;) {
            if (q[0] == 0 || q[1] == 0) {
                off = FHotOffset[static_cast<std::size_t>(h / FPairStride)];
                do {
                    off = FFilter[static_cast<std::size_t>(off) + FByteClass[*q++]];
                    from = off == 0 ? q : from;
                } while (off < FFound);
                return found(off);
            }
            const std::int32_t e =
                FPairs[static_cast<std::size_t>(h + FPairFirst[q[0]] + FByteClass[q[1]])];
            q += 2;
            if (e < 0) {
                off = FPairExit[static_cast<std::size_t>(-e - 1)];
                break;
            }
            h = e;
            from = h == 0 ? q : from;
        }
        while (off > 0 && off < FFound)
            off = FFilter[static_cast<std::size_t>(off) + FByteClass[*q++]];
        if (off != 0) return found(off);
        from = q;
    }
}

std::vector<std::int32_t> TMatchFilter::HotRows() const
{
    std::vector<std::int32_t> rows;
    for (std::int32_t off : FHotOffset) rows.push_back(off / FWidth);
    return rows;
}

std::int32_t TMatchFilter::PairStep(std::size_t Hot, unsigned char b0,
                                    unsigned char b1) const noexcept
{
    const std::int32_t h = static_cast<std::int32_t>(Hot) * FPairStride;
    const std::int32_t e = FPairs[static_cast<std::size_t>(h + FPairFirst[b0] + FByteClass[b1])];
    if (e >= 0) return FHotOffset[static_cast<std::size_t>(e / FPairStride)] / FWidth;
    return FPairExit[static_cast<std::size_t>(-e - 1)] / FWidth;
}

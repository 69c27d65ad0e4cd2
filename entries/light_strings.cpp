#include "entries/light_strings.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "entries/messages.h"
#include "platform/exception.h"
#include "platform/text_file.h"
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Texts carve their entries out of blocks of this size (a larger line gets a
// block of its own size), so the allocator is called rarely.
constexpr std::size_t TextBlockSize = std::size_t{1} << 20;
// The least a load's block grows by when a file holds more than it claimed
// (a pipe claims 0 bytes): few reallocations for a stream of any size.
constexpr std::size_t ReadGrowthMin = std::size_t{1} << 16;
// The first guess of bytes per line when sizing the slot array for a text:
// below what a typical entry takes with its CR LF (some 30 to 50 bytes), so
// that the parse seldom grows the array (by half again); the array is cut
// to the entries' number once the parse is done. A load refuses up front a
// file whose guess passes MaxListSize.
constexpr std::uint64_t BytesPerLineGuess = 28;

std::uint32_t CheckedLength(std::size_t n)
{
    if (n > 0xFFFFFFF0u) throw Exception(EN_MsgEntryTooLong);
    return static_cast<std::uint32_t>(n);
}

std::int32_t CapacityGuess(std::uint64_t bytes)
{
    // Past the limit SetCapacity raises the list's own error.
    return static_cast<std::int32_t>(
        std::min<std::uint64_t>(bytes / BytesPerLineGuess, TLightStrings::MaxListSize + 1ull));
}

// Large arrays take huge pages where the system offers them: a page fault per
// 2 MB instead of per 4 KB when a large list is first filled.
void AdviseHugePages(void* p, std::size_t size)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
    if (size < 2 * huge) return;
    auto begin = (reinterpret_cast<std::uintptr_t>(p) + huge - 1) & ~(huge - 1);
    auto end = (reinterpret_cast<std::uintptr_t>(p) + size) & ~(huge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)p;
    (void)size;
#endif
}

}  // namespace

TLightStrings::~TLightStrings()
{
    Clear();
}

// Blocks are mapped memory of their own, with huge pages where offered.
// A block holds `size` bytes and the read padding after them.
TLightStrings::Block::Block(std::size_t size) : FSize(size)
{
    size += ReadPadding;
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    AdviseHugePages(p, size);
    FData = static_cast<char*>(p);
}

TLightStrings::Block::~Block()
{
    if (FData) ::munmap(FData, FSize + ReadPadding);
}

// ---- entries ---------------------------------------------------------------

TLightStrings::Slot TLightStrings::NewEntry(std::string_view s)
{
    if (s.empty()) return {};  // an empty slot reads as an empty entry
    std::uint32_t len = CheckedLength(s.size());
    char* bytes = new char[len + ReadPadding];
    std::memcpy(bytes, s.data(), len);
    bytes[len] = '\0';
    return {bytes, len, true};
}

TLightStrings::Slot TLightStrings::AddToBlock(std::string_view s)
{
    if (s.empty()) return {};
    std::uint32_t len = CheckedLength(s.size());
    std::size_t need = std::size_t{len} + 1;
    if (FBlocks.empty() || FBlockSize - FBlockUsed < need) {
        std::size_t size = need > TextBlockSize ? need : TextBlockSize;
        FBlocks.emplace_back(size);
        FBlockSize = size;
        FBlockUsed = 0;
    }
    char* at = FBlocks.back().Data() + FBlockUsed;
    FBlockUsed += need;
    std::memcpy(at, s.data(), len);
    at[len] = '\0';
    return {at, len, false};
}

void TLightStrings::Release(Slot& s) noexcept
{
    if (s.own) delete[] s.p;
    s = {};
}

// ---- list operations -------------------------------------------------------

void TLightStrings::Error() const
{
    throw Exception(EN_MsgIndexOutOfRange);
}

void TLightStrings::CheckIndex(std::int32_t Index, std::int32_t Limit) const
{
    if (Index < 0 || Index >= Limit) Error();
}

void TLightStrings::Grow()
{
    if (FCount == FCapacity) SetCapacity(FCapacity + 32);
}

// A text's lines come many at once, so when the first guess runs short the
// array grows by half again rather than by 32 slots: a text of short lines
// then costs a few reallocations instead of one per 32 lines (quadratic in
// the text). The parse cuts the array to the count at its end.
void TLightStrings::GrowForText()
{
    if (FCount != FCapacity) return;
    if (FCapacity >= MaxListSize) SetCapacity(FCapacity + 1);  // raises the list's error
    const std::int64_t grown = std::max<std::int64_t>(FCapacity + 32, FCapacity + FCapacity / 2);
    SetCapacity(static_cast<std::int32_t>(std::min<std::int64_t>(grown, MaxListSize)));
}

std::string TLightStrings::Get(std::int32_t Index) const
{
    return std::string(View(Index));
}

std::string_view TLightStrings::View(std::int32_t Index) const
{
    CheckIndex(Index, FCount);
    return ViewOf(FList[Index]);
}

std::int32_t TLightStrings::Add(std::string_view S)
{
    Grow();
    FList[FCount] = NewEntry(S);
    return FCount++;
}

void TLightStrings::Insert(std::int32_t Index, std::string_view S)
{
    CheckIndex(Index, FCount + 1);
    Slot s = NewEntry(S);
    try {
        Grow();
    } catch (...) {
        Release(s);
        throw;
    }
    std::memmove(FList + Index + 1, FList + Index,
                 sizeof(Slot) * static_cast<std::size_t>(FCount - Index));
    FList[Index] = s;
    ++FCount;
}

void TLightStrings::Delete(std::int32_t Index)
{
    CheckIndex(Index, FCount);
    Release(FList[Index]);
    --FCount;
    std::memmove(FList + Index, FList + Index + 1,
                 sizeof(Slot) * static_cast<std::size_t>(FCount - Index));
    FList[FCount] = {};
}

void TLightStrings::Move(std::int32_t From, std::int32_t To)
{
    CheckIndex(From, FCount);
    CheckIndex(To, FCount);
    Slot s = FList[From];
    if (From > To)
        std::memmove(FList + To + 1, FList + To,
                     sizeof(Slot) * static_cast<std::size_t>(From - To));
    else
        std::memmove(FList + From, FList + From + 1,
                     sizeof(Slot) * static_cast<std::size_t>(To - From));
    FList[To] = s;
}

void TLightStrings::Clear()
{
    if (FCapacity <= 0) {
        FBlocks.clear();
        return;
    }
    SetCount(0);  // releases the entries
    SetCapacity(0);
    FBlocks.clear();
    FBlockUsed = FBlockSize = 0;
}

void TLightStrings::SetCapacity(std::int32_t N)
{
    if (N > MaxListSize) Error();
    if (N == FCapacity) return;
    if (N < FCount) Error();
    if (N == 0) {
        std::free(FList);
        FList = nullptr;
    } else {
        void* p = std::realloc(FList, sizeof(Slot) * static_cast<std::size_t>(N));
        if (p == nullptr) throw std::bad_alloc();
        FList = static_cast<Slot*>(p);
        AdviseHugePages(p, sizeof(Slot) * static_cast<std::size_t>(N));
        for (std::int32_t i = FCapacity; i < N; ++i) FList[i] = Slot{};
    }
    FCapacity = N;
}

void TLightStrings::SetCount(std::int32_t N)
{
    if (N < 0 || N > MaxListSize) Error();
    if (N > FCapacity) SetCapacity(N);
    for (std::int32_t i = N; i < FCount; ++i)
        if (FList[i].own)
            Release(FList[i]);
        else
            FList[i] = {};
    FCount = N;
}

std::size_t TLightStrings::MemoryBytes() const noexcept
{
    std::size_t bytes = sizeof(Slot) * static_cast<std::size_t>(FCapacity);
    for (const Block& b : FBlocks) bytes += b.Size() + ReadPadding;
    for (std::int32_t i = 0; i < FCount; ++i)
        if (FList[i].own) bytes += FList[i].len + ReadPadding;
    return bytes;
}

std::int32_t TLightStrings::IndexOf(std::string_view S) const
{
    for (std::int32_t i = 0; i < FCount; ++i)
        if (ViewOf(FList[i]) == S) return i;
    return -1;
}

// ---- line text and comma text -----------------------------------------------

std::string TLightStrings::GetText() const
{
    std::size_t size = 0;
    for (std::int32_t i = 0; i < FCount; ++i) size += ViewOf(FList[i]).size() + 2;
    std::string out;
    out.reserve(size);
    for (std::int32_t i = 0; i < FCount; ++i) {
        out += ViewOf(FList[i]);
        out += "\r\n";
    }
    return out;
}

void TLightStrings::SetText(std::string_view S)
{
    const std::string text(S);  // S may view an entry that Clear frees
    S = text;
    Clear();
    if (S.empty()) return;
    SetCapacity(CapacityGuess(S.size()));
    // The text ends at its first NUL, as a zero-terminated text does.
    S = S.substr(0, std::min(S.size(), S.find('\0')));
    std::size_t p = 0;
    do {
        std::size_t end = S.find_first_of("\r\n", p);
        if (end == std::string_view::npos) end = S.size();
        GrowForText();
        FList[FCount++] = AddToBlock(S.substr(p, end - p));
        p = end;
        if (p < S.size() && S[p] == '\r') ++p;
        if (p < S.size() && S[p] == '\n') ++p;
    } while (p < S.size());
    SetCapacity(FCount);
}

std::string TLightStrings::GetCommaText() const
{
    std::string out;
    out.reserve(4096);
    for (std::int32_t i = 0; i < FCount; ++i) {
        std::string_view e = ViewOf(FList[i]);
        if (e.find_first_of(" ,") != std::string_view::npos) {
            out += '"';
            out += e;
            out += '"';
        } else {
            out += e;
        }
        out += ',';
    }
    if (!out.empty()) out.pop_back();
    return out;
}

void TLightStrings::SetCommaText(std::string_view S)
{
    const std::string text(S);  // S may view an entry that Clear frees
    S = text;
    Clear();
    std::size_t p = 0;
    while (p < S.size()) {
        bool quoted = S[p] == '"';
        if (quoted) ++p;
        std::size_t end = p;
        while (end < S.size()) {
            char c = S[end];
            if (c == '\r' || c == '\0' || c == '"' || (!quoted && c == ',')) break;
            ++end;
        }
        Grow();
        FList[FCount++] = AddToBlock(S.substr(p, end - p));
        p = end + (quoted ? 2 : 1);
    }
}

// ---- files and streams -------------------------------------------------------

// The file is read whole into one block, which then holds the entries in
// place: each line's CR becomes the NUL that ends its entry. Lines of any
// length cost nothing extra, and no entry is copied again.
void TLightStrings::LoadFromFile(const std::string& FileName, TFileKinds Kinds)
{
    Clear();
    FLoadComplete = false;
    FLoadedVersion.reset();
    TextFileReader reader(FileName, Kinds);
    FLoadedFile = FileName;
    const std::uint64_t size = reader.FileSize();
    // The slot array is sized once the lines are counted; a file too large
    // for the list fails here, before anything is read.
    if (CapacityGuess(size) > MaxListSize) Error();
    std::size_t got = 0;
    Block block(static_cast<std::size_t>(size) + 1);  // one byte more for the last NUL
    try {
        ReadAllData(reader, block, got);
    } catch (...) {
        // The whole lines read before the fault stay in the list; the fault
        // itself is what the caller hears of.
        try {
            std::size_t whole = got;
            while (whole > 0 && block.Data()[whole - 1] != '\r') --whole;
            FBlocks.push_back(std::move(block));
            ParseLoadedBlock(FBlocks.back().Data(), whole);
        } catch (...) {
        }
        FLoadedVersion = reader.Version();
        throw;
    }
    FBlocks.push_back(std::move(block));
    ParseLoadedBlock(FBlocks.back().Data(), got);
    SetCapacity(FCount);
    // The list ends at the Ctrl+Z; what followed it (other than line ends,
    // the old end-of-file mark's company) is not in the list, which must
    // then not replace the file.
    const bool moreAfterEnd = reader.MoreAfterEnd();
    FLoadedVersion = reader.Version();
    if (moreAfterEnd) throw EInOutError(FileName, EN_MsgDataAfterCtrlZ);
    FLoadComplete = true;
}

// Reads the data into `block` until the reader reports its end, however
// large the file claimed to be: a full block first asks for one byte more,
// and only if there is one it grows.
void TLightStrings::ReadAllData(TextFileReader& reader, Block& block, std::size_t& got)
{
    while (true) {
        if (got == block.Size() - 1) {
            char probe;
            if (reader.ReadData(&probe, 1) == 0) return;
            Block bigger(std::max(block.Size() * 2, ReadGrowthMin));
            std::memcpy(bigger.Data(), block.Data(), got);
            bigger.Data()[got++] = probe;
            std::swap(block, bigger);
            continue;
        }
        const std::size_t n = reader.ReadData(block.Data() + got, block.Size() - 1 - got);
        if (n == 0) return;
        got += n;
    }
}

namespace {

// The number of CRs in a block. Byte counters take the compare results
// (each hit is -1) and are summed before they can overflow.
std::size_t CountCarriageReturns(const char* data, std::size_t size)
{
    std::size_t n = 0, i = 0;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    while (i + 16 <= size) {
        __m128i acc = _mm_setzero_si128();
        for (int k = 0; k < 255 && i + 16 <= size; ++k, i += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            acc = _mm_sub_epi8(acc, _mm_cmpeq_epi8(v, cr));
        }
        __m128i sums = _mm_sad_epu8(acc, _mm_setzero_si128());
        n += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    for (; i < size; ++i) n += data[i] == '\r';
    return n;
}

// Calls f(offset) for every CR of a block in order, finding them 64 bytes
// per step: one pass over the bytes instead of a search per line. `f` may
// change bytes it has been given and any before them.
template <class F>
void ForEachCarriageReturn(const char* data, std::size_t size, F f)
{
    std::size_t base = 0;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    for (; base + 64 <= size; base += 64) {
        std::uint64_t mask = 0;
        for (int k = 0; k < 4; ++k) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + base + 16 * k));
            mask |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)))}
                    << (16 * k);
        }
        for (; mask; mask &= mask - 1) f(base + static_cast<std::size_t>(__builtin_ctzll(mask)));
    }
#endif
    for (; base < size; ++base)
        if (data[base] == '\r') f(base);
}

}  // namespace

void TLightStrings::ParseLoadedBlock(char* data, std::size_t size)
{
    data[size] = '\0';
    // At most one line more than breaks: the last one may have none.
    const std::size_t lines = CountCarriageReturns(data, size) + 1;
    SetCapacity(static_cast<std::int32_t>(std::min<std::size_t>(FCount + lines, MaxListSize)));
    std::size_t p = 0;  // where the next line begins
    auto line = [&](std::size_t end) {
        if (FCount == FCapacity) Error();  // the list is full: what was read stays
        std::size_t len = end - p;
        FList[FCount++] = len == 0 ? Slot{} : Slot{data + p, CheckedLength(len), false};
        data[end] = '\0';  // the CR ends the entry
        p = end + 1;
        if (p < size && data[p] == '\n') ++p;  // an LF right after belongs to the break
    };
    // An LF never is a CR, so every CR found lies at or after p.
    ForEachCarriageReturn(data, size, line);
    if (p < size) line(size);  // a last line without a break
}

std::string TLightStrings::SaveToFile(const std::string& FileName)
{
    // Only the file that was loaded is checked for an outside edit; a list
    // saved anywhere else simply replaces what is there.
    const bool overLoaded = FLoadedVersion && FileName == FLoadedFile;
    TextFileWriter writer(FileName, overLoaded ? FLoadedVersion : std::nullopt);
    WriteLines(writer);
    const TextFileWriter::TCommitted done = writer.Commit();
    if (done.Beside) return done.File;
    if (overLoaded) FLoadedVersion = done.Version;  // the file is now this list
    return {};
}

// The entries, each with CR LF, handed to the writer in chunks of SaveChunk
// bytes. Each entry is copied 16 bytes at a time, the last copy reaching
// into the padding after it (and the buffer's slack); a per-line copy of a
// few dozen bytes would cost a call each, more than the bytes themselves.
void TLightStrings::WriteLines(TextFileWriter& Writer) const
{
    // 1 MB: a save of a large list makes a few dozen system calls.
    constexpr std::size_t SaveChunk = std::size_t{1} << 20;
    std::vector<char> buf(SaveChunk + ReadPadding);
    std::size_t used = 0;
    for (std::int32_t i = 0; i < FCount; ++i) {
        const std::string_view e = ViewOf(FList[i]);
        if (e.size() + 2 > SaveChunk - used) {
            Writer.Write({buf.data(), used});
            used = 0;
            if (e.size() + 2 > SaveChunk) {  // a huge entry goes as it is
                Writer.WriteLine(e);
                continue;
            }
        }
        char* dst = buf.data() + used;
        for (std::size_t k = 0; k < e.size(); k += 16) std::memcpy(dst + k, e.data() + k, 16);
        dst[e.size()] = '\r';
        dst[e.size() + 1] = '\n';
        used += e.size() + 2;
    }
    Writer.Write({buf.data(), used});
}

void TLightStrings::SaveToStream(std::ostream& Stream) const
{
    std::string text = GetText();
    Stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!Stream) throw EInOutError("stream", EN_MsgStreamNotWritten);
}

void TLightStrings::LoadFromStream(std::istream& Stream)
{
    Clear();
    std::string rest{std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
    if (!rest.empty()) SetText(rest);
}

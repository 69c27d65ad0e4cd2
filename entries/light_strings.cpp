#include "entries/light_strings.h"

#include "platform/exception.h"
#include "platform/text_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

// An entry is one block: its length, its bytes and a NUL. Entries added one
// by one are blocks of their own; entries of a load are carved out of large
// blocks, and their slot pointers carry the mark bit so that releasing them
// frees nothing.
struct TLightStrings::Entry {
    std::uint32_t len;
    char* Bytes() { return reinterpret_cast<char*>(this + 1); }
};

namespace {

constexpr std::uintptr_t InBlockMark = 1;
// Loads carve entries out of blocks of this size (a larger line gets a block
// of its own size); large enough that the allocator is called rarely.
constexpr std::size_t LoadBlockSize = std::size_t{1} << 20;
// The first guess of bytes per line when sizing the slot array for a text.
constexpr std::uint64_t BytesPerLineGuess = 28;

const char* const IndexErrorMessage = "インデックスがリストの範囲を超えています";

std::uint32_t CheckedLength(std::size_t n)
{
    if (n > 0xFFFFFFF0u) throw Exception("An entry longer than 4 GB cannot be held");
    return static_cast<std::uint32_t>(n);
}

}  // namespace

TLightStrings::~TLightStrings() { Clear(); }

// ---- entries ---------------------------------------------------------------

TLightStrings::Slot TLightStrings::NewEntry(std::string_view s)
{
    if (s.empty()) return nullptr;  // an empty slot reads as an empty entry
    std::uint32_t len = CheckedLength(s.size());
    void* mem = ::operator new(sizeof(Entry) + len + 1);
    Entry* e = new (mem) Entry{len};
    std::memcpy(e->Bytes(), s.data(), len);
    e->Bytes()[len] = '\0';
    return e;
}

TLightStrings::Slot TLightStrings::AddToBlock(std::string_view s)
{
    if (s.empty()) return nullptr;
    std::uint32_t len = CheckedLength(s.size());
    // Keep every entry 4-aligned so the mark bit is free and the length
    // field aligned.
    std::size_t need = (sizeof(Entry) + len + 1 + 3) & ~std::size_t{3};
    if (FBlocks.empty() || FBlockSize - FBlockUsed < need) {
        std::size_t size = need > LoadBlockSize ? need : LoadBlockSize;
        FBlocks.push_back(std::unique_ptr<char[]>(new char[size]));
        FBlockSize = size;
        FBlockUsed = 0;
    }
    char* at = FBlocks.back().get() + FBlockUsed;
    FBlockUsed += need;
    Entry* e = new (at) Entry{len};
    std::memcpy(e->Bytes(), s.data(), len);
    e->Bytes()[len] = '\0';
    return reinterpret_cast<Slot>(reinterpret_cast<std::uintptr_t>(e) | InBlockMark);
}

void TLightStrings::Release(Slot s) const noexcept
{
    if (s == nullptr || (reinterpret_cast<std::uintptr_t>(s) & InBlockMark) != 0) return;
    ::operator delete(s);
}

std::string_view TLightStrings::ViewOf(Slot s) noexcept
{
    if (s == nullptr) return {"", 0};
    auto* e = reinterpret_cast<Entry*>(reinterpret_cast<std::uintptr_t>(s) & ~InBlockMark);
    return {e->Bytes(), e->len};
}

// ---- list operations -------------------------------------------------------

void TLightStrings::Error() const { throw Exception(IndexErrorMessage); }

void TLightStrings::CheckIndex(std::int32_t Index, std::int32_t Limit) const
{
    if (Index < 0 || Index >= Limit) Error();
}

void TLightStrings::Grow()
{
    if (FCount == FCapacity) SetCapacity(FCapacity + 32);
}

std::string TLightStrings::Get(std::int32_t Index) const { return std::string(View(Index)); }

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
    std::memmove(FList + Index + 1, FList + Index, sizeof(Slot) * static_cast<std::size_t>(FCount - Index));
    FList[Index] = s;
    ++FCount;
}

void TLightStrings::Delete(std::int32_t Index)
{
    CheckIndex(Index, FCount);
    Release(FList[Index]);
    --FCount;
    std::memmove(FList + Index, FList + Index + 1, sizeof(Slot) * static_cast<std::size_t>(FCount - Index));
    FList[FCount] = nullptr;
}

void TLightStrings::Move(std::int32_t From, std::int32_t To)
{
    CheckIndex(From, FCount);
    CheckIndex(To, FCount);
    Slot s = FList[From];
    if (From > To)
        std::memmove(FList + To + 1, FList + To, sizeof(Slot) * static_cast<std::size_t>(From - To));
    else
        std::memmove(FList + From, FList + From + 1, sizeof(Slot) * static_cast<std::size_t>(To - From));
    FList[To] = s;
}

void TLightStrings::Clear()
{
    if (FCapacity <= 0) {
        FBlocks.clear();
        return;
    }
    for (std::int32_t i = 0; i < FCount; ++i) {
        Release(FList[i]);
        FList[i] = nullptr;
    }
    SetCount(0);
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
        for (std::int32_t i = FCapacity; i < N; ++i) FList[i] = nullptr;
    }
    FCapacity = N;
}

void TLightStrings::SetCount(std::int32_t N)
{
    if (N < 0 || N > MaxListSize) Error();
    if (N > FCapacity) SetCapacity(N);
    for (std::int32_t i = N; i < FCount; ++i) {
        Release(FList[i]);
        FList[i] = nullptr;
    }
    FCount = N;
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
    Clear();
    if (S.empty()) return;
    SetCapacity(static_cast<std::int32_t>(std::min<std::uint64_t>(
        S.size() / BytesPerLineGuess, static_cast<std::uint64_t>(MaxListSize) + 1)));
    // The text ends at its first NUL, as a zero-terminated text does.
    S = S.substr(0, std::min(S.size(), S.find('\0')));
    std::size_t p = 0;
    do {
        std::size_t end = S.find_first_of("\r\n", p);
        if (end == std::string_view::npos) end = S.size();
        Grow();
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

void TLightStrings::LoadFromFile(const std::string& FileName)
{
    Clear();
    FLoadComplete = false;
    TextFileReader reader(FileName);
    SetCapacity(static_cast<std::int32_t>(std::min<std::uint64_t>(
        reader.FileSize() / BytesPerLineGuess, static_cast<std::uint64_t>(MaxListSize) + 1)));
    std::string line;
    while (reader.ReadLine(line)) {
        Grow();
        FList[FCount++] = AddToBlock(line);
    }
    SetCapacity(FCount);
    FLoadComplete = true;
}

void TLightStrings::SaveToFile(const std::string& FileName) const
{
    TextFileWriter writer(FileName);
    for (std::int32_t i = 0; i < FCount; ++i) writer.WriteLine(ViewOf(FList[i]));
    writer.Commit();
}

void TLightStrings::SaveToStream(std::ostream& Stream) const
{
    std::string text = GetText();
    Stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void TLightStrings::LoadFromStream(std::istream& Stream)
{
    Clear();
    std::string rest{std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
    if (!rest.empty()) SetText(rest);
}

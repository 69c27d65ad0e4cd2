// TLightStrings: the in-memory list of the user's entries.
//
// Takes: entries as CP932 byte strings (any bytes, NUL included), from
// `Add`/`Insert`, line text, its own comma text, streams or the data file.
// Hands on: the entries in list order (index 0 is the top, the most recently
// used entry), the data file "q_data.txt" format, and `FindText`, the plain
// case-insensitive search.
// Invariants: 0 <= FCount <= FCapacity <= MaxListSize; slots FCount to
// FCapacity - 1 hold no entry. One entry at a time (`Add`, `Insert`) the
// capacity grows by 32 slots; the lines of a text grow it by half again, and
// it equals the count after a load or a text. Every index or size fault raises
// `Exception` through `Error` and leaves the list unchanged.
// Ownership: the list owns its entries. `Insert` and `Delete` move slot
// references only; no entry's bytes are ever copied by them. Entries read
// from a file or a text live in large blocks owned by the list (freed at
// `Clear`); entries added one by one own their own block. Every entry's
// bytes are followed by a NUL and at least `ReadPadding` readable bytes in
// all, so that a scan may load 16 bytes at any position inside an entry.
// Files: a load reads the data file whole or reports what it missed; a save
// never overwrites a data file that changed since it was loaded (see
// `SaveToFile`).
// Tests: tests/entries/test_light_strings.cpp, test_find_text.cpp.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text_file.h"

class TextFileReader;
class TextFileWriter;

class TLightStrings {
public:
    // The largest count and capacity: 2^27 - 1 slots.
    static constexpr std::int32_t MaxListSize = 134217727;
    // Readable bytes after every entry's last byte (the NUL included).
    static constexpr std::size_t ReadPadding = 16;

    TLightStrings() = default;
    virtual ~TLightStrings();
    TLightStrings(const TLightStrings&) = delete;
    TLightStrings& operator=(const TLightStrings&) = delete;

    std::int32_t Count() const noexcept { return FCount; }
    std::int32_t Capacity() const noexcept { return FCapacity; }

    std::string Get(std::int32_t Index) const;
    // The entry's bytes without a copy; valid until the entry is removed.
    // The bytes are followed by a NUL (not part of the view).
    std::string_view View(std::int32_t Index) const;
    // The same without the index check, for a loop over 0 to Count() - 1
    // (a lookup reads every entry of a large list).
    std::string_view ViewAt(std::int32_t Index) const noexcept { return ViewOf(FList[Index]); }
    std::int32_t Add(std::string_view S);
    void Insert(std::int32_t Index, std::string_view S);
    void Delete(std::int32_t Index);
    // Moves entry `From` to index `To` by moving slot references only.
    void Move(std::int32_t From, std::int32_t To);
    void Clear();

    virtual std::string GetText() const;
    virtual void SetText(std::string_view S);
    virtual void SetCount(std::int32_t N);
    virtual void SetCapacity(std::int32_t N);
    virtual void SetCommaText(std::string_view S);
    virtual std::string GetCommaText() const;
    [[noreturn]] virtual void Error() const;
    // Reads until the end of the file, whatever size it claims. Raises
    // EInOutError on a file fault, for a file that is not of `Kinds`, and
    // for a file that holds more than line ends after its Ctrl+Z (the list
    // ends there); the entries read before stay in the list, and
    // `LoadComplete()` is false until a load succeeds, so that a caller can
    // refuse to write a partial list back.
    virtual void LoadFromFile(const std::string& FileName,
                              TFileKinds Kinds = TFileKinds::RegularOnly);
    // Writes every entry followed by CR LF to a temporary file beside
    // `FileName`, syncs it and renames it over `FileName`: on any fault the
    // old file stays whole and EInOutError is raised. When `FileName` is the
    // file last loaded and it changed since (another program wrote it), it
    // is left as it is and the list goes to a side file beside it, whose
    // name is returned; otherwise the result is empty.
    virtual std::string SaveToFile(const std::string& FileName);
    virtual void SaveToStream(std::ostream& Stream) const;
    virtual void LoadFromStream(std::istream& Stream);
    virtual std::int32_t IndexOf(std::string_view S) const;

    // Finds the first entry at or after `Index` that contains `Text` at or
    // after byte `Pos` (1-based), ASCII letters compared without case.
    bool FindText(std::string_view Text, std::int32_t& Index, std::int32_t& Pos) const;
    // The same among the entries before `EndIndex`: on false, Index is
    // where the search stopped.
    bool FindText(std::string_view Text, std::int32_t& Index, std::int32_t& Pos,
                  std::int32_t EndIndex) const;

    bool LoadComplete() const noexcept { return FLoadComplete; }
    // The bytes the list holds: its slot array, its blocks and the entries
    // that own a block of their own.
    std::size_t MemoryBytes() const noexcept;

private:
    // A slot refers to an entry's bytes; `own` marks a block of its own
    // (freed with the entry), otherwise the bytes lie in one of FBlocks.
    struct Slot {
        const char* p = nullptr;
        std::uint32_t len = 0;
        bool own = false;
    };

    static Slot NewEntry(std::string_view s);
    static void Release(Slot& s) noexcept;
    // An empty slot views EmptyEntry, which keeps the padding too.
    static constexpr char EmptyEntry[ReadPadding] = {};
    static std::string_view ViewOf(const Slot& s) noexcept
    {
        return {s.p ? s.p : EmptyEntry, s.len};
    }
    void WriteLines(TextFileWriter& Writer) const;
    class Block;
    void ParseLoadedBlock(char* data, std::size_t size);
    static void ReadAllData(TextFileReader& reader, Block& block, std::size_t& got);
    void Grow();
    void GrowForText();
    void CheckIndex(std::int32_t Index, std::int32_t Limit) const;
    Slot AddToBlock(std::string_view s);

    Slot* FList = nullptr;
    std::int32_t FCount = 0;
    std::int32_t FCapacity = 0;
    // Blocks that hold the entries of a load; an entry inside one is marked
    // in its slot pointer's low bit and is freed with its block.
    class Block {
    public:
        explicit Block(std::size_t size);  // raises std::bad_alloc
        ~Block();
        Block(Block&& b) noexcept : FData(b.FData), FSize(b.FSize) { b.FData = nullptr; }
        Block& operator=(Block&& b) noexcept
        {
            std::swap(FData, b.FData);
            std::swap(FSize, b.FSize);
            return *this;
        }
        char* Data() const noexcept { return FData; }
        std::size_t Size() const noexcept { return FSize; }

    private:
        char* FData;
        std::size_t FSize;
    };
    std::vector<Block> FBlocks;
    std::size_t FBlockUsed = 0, FBlockSize = 0;
    bool FLoadComplete = true;
    // The file of the last load as it was then, to tell an outside edit.
    std::string FLoadedFile;
    std::optional<TFileVersion> FLoadedVersion;
};

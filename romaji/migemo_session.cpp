#include "romaji/migemo_session.h"

#include <dlfcn.h>
#include <migemo.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/mbcs.h"
#include "regexp/scanner.h"
#include "romaji/messages.h"
#include "romaji/romaji_expander.h"

namespace {

// The functions q_card calls, typed from libmigemo-dev's prototypes.
struct TMigemoLibrary {
    decltype(&migemo_open) Open = nullptr;
    decltype(&migemo_close) Close = nullptr;
    decltype(&migemo_is_enable) IsEnable = nullptr;
    decltype(&migemo_query) Query = nullptr;
    decltype(&migemo_release) Release = nullptr;
    decltype(&migemo_set_operator) SetOperator = nullptr;
    decltype(&migemo_setproc_char2int) SetProcChar2Int = nullptr;
    decltype(&migemo_setproc_int2char) SetProcInt2Char = nullptr;
};

template <class F>
bool Resolve(void* handle, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(handle, name));
    return function != nullptr;
}

std::unique_ptr<TMigemoLibrary> LoadLibrary()
{
    void* handle = dlopen(TMigemoSession::LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    auto lib = std::make_unique<TMigemoLibrary>();
    const bool complete = Resolve(handle, "migemo_open", lib->Open) &&
                          Resolve(handle, "migemo_close", lib->Close) &&
                          Resolve(handle, "migemo_is_enable", lib->IsEnable) &&
                          Resolve(handle, "migemo_query", lib->Query) &&
                          Resolve(handle, "migemo_release", lib->Release) &&
                          Resolve(handle, "migemo_set_operator", lib->SetOperator) &&
                          Resolve(handle, "migemo_setproc_char2int", lib->SetProcChar2Int) &&
                          Resolve(handle, "migemo_setproc_int2char", lib->SetProcInt2Char);
    if (!complete) {
        dlclose(handle);
        return nullptr;
    }
    return lib;  // the handle stays open to the end of the program
}

// Loaded once, by whichever thread asks first (the initialisation of a
// local static is thread-safe), and never freed: a session held by another
// static object may close its migemo object after this unit's statics are
// gone.
const TMigemoLibrary* Library()
{
    static const TMigemoLibrary* const library = LoadLibrary().release();
    return library;
}

const TMigemoLibrary& RequireLibrary()
{
    const TMigemoLibrary* lib = Library();
    if (lib == nullptr) throw ERomajiUnavailable(RJ_MsgNoLibrary);
    return *lib;
}

// libmigemo's operators in our syntax. Its default output is the same, but
// it is set here so that the meaning does not rest on a default. The
// "newline" operator, which libmigemo puts between any two characters when
// a match may run over a line break, stays empty: an entry is one line.
struct TOperator {
    int Index;
    const char* Text;
};
constexpr TOperator Operators[] = {
    {MIGEMO_OPINDEX_OR, "|"},         {MIGEMO_OPINDEX_NEST_IN, "("},
    {MIGEMO_OPINDEX_NEST_OUT, ")"},   {MIGEMO_OPINDEX_SELECT_IN, "["},
    {MIGEMO_OPINDEX_SELECT_OUT, "]"}, {MIGEMO_OPINDEX_NEWLINE, ""},
};

// Reads one CP932 character: a lead byte with the byte after it, any other
// byte alone. Returns its length in bytes.
int Cp932Char2Int(const unsigned char* in, unsigned int* out)
{
    const unsigned char* p = in;
    const std::uint16_t code = ReadDBCSChar(p);
    if (out != nullptr) *out = code;
    return static_cast<int>(p - in);
}

// Whether the scanner would take the character for an operator, in a class
// or outside one: its metacharacters, and "-", which makes a range inside
// brackets (an escaped "-" is a plain "-" everywhere).
bool NeedsEscape(unsigned int code)
{
    return code == '-' ||
           std::find(REMetaChars.begin(), REMetaChars.end(), code) != REMetaChars.end();
}

// Writes one character of libmigemo's output (a literal, never an
// operator) as the scanner reads it back; returns the bytes written. `out`
// may be null, when only the length is asked for; else it has room for 16
// bytes (libmigemo's generator passes a buffer of that size on its stack).
// A lone byte in the lead-byte range does come: libmigemo's romaji reading
// takes a text byte by byte, so «瑞瑞» (0x90 0x90 0x90 0x90) reads as a
// doubled consonant and comes out as «っ» and a single 0x90. Written
// plainly it would pair with the operator after it; as "\x0090" (four
// digits, so that no hex digit after it is taken in) it is the single-byte
// code libmigemo meant.
int Cp932Int2Char(unsigned int code, unsigned char* out)
{
    if (code > 0xFF) {
        if (out != nullptr) {
            out[0] = static_cast<unsigned char>(code >> 8);
            out[1] = static_cast<unsigned char>(code & 0xFF);
        }
        return 2;
    }
    if (IsDBCSLeadByte(static_cast<unsigned char>(code))) {
        if (out != nullptr) std::snprintf(reinterpret_cast<char*>(out), 7, "\\x%04X", code);
        return 6;
    }
    const bool escape = NeedsEscape(code);
    if (out != nullptr) {
        if (escape) *out++ = '\\';
        *out = static_cast<unsigned char>(code);
    }
    return escape ? 2 : 1;
}

}  // namespace

std::string TMigemoSession::LibraryUnavailable()
{
    return Library() == nullptr ? std::string(RJ_MsgNoLibrary) : std::string();
}

TMigemoSession::TMigemoSession(const std::string& DictionaryPath)
{
    const TMigemoLibrary& lib = RequireLibrary();
    migemo* m = lib.Open(DictionaryPath.c_str());
    if (m == nullptr || lib.IsEnable(m) == 0) {
        if (m != nullptr) lib.Close(m);
        throw ERomajiUnavailable(RJ_MsgCannotOpen + DictionaryPath);
    }
    for (const TOperator& op : Operators)
        lib.SetOperator(m, op.Index, reinterpret_cast<const unsigned char*>(op.Text));
    lib.SetProcChar2Int(m, &Cp932Char2Int);
    lib.SetProcInt2Char(m, &Cp932Int2Char);
    FMigemo = m;
}

TMigemoSession::~TMigemoSession()
{
    RequireLibrary().Close(static_cast<migemo*>(FMigemo));
}

std::string TMigemoSession::Query(const std::string& Query)
{
    const TMigemoLibrary& lib = RequireLibrary();
    migemo* m = static_cast<migemo*>(FMigemo);
    unsigned char* answer = lib.Query(m, reinterpret_cast<const unsigned char*>(Query.c_str()));
    if (answer == nullptr) throw ERomajiUnavailable(RJ_MsgQueryFailed);
    std::string pattern(reinterpret_cast<const char*>(answer));
    lib.Release(m, answer);
    return pattern;
}

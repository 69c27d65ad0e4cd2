// One libmigemo object over one dictionary. Private to romaji/.
//
// Takes:    the path of a code page 932 migemo dictionary that
//           CheckMigemoFiles has accepted, then queries in CP932 bytes.
// Hands on: libmigemo's expression for each query, in the engine's syntax.
// Owns:     the migemo object (closed with the session). The run-time
//           library stays loaded from the first session to the end of the
//           program.
// Why dlopen: libmigemo is an optional run-time package (libmigemo1).
//           Linked the usual way, q_card would not start at all on a machine
//           without it; loaded with dlopen, the program starts everywhere,
//           and romaji search says what to install. Each function is
//           declared with the type of libmigemo-dev's own prototype, so a
//           change of signature fails the build.
// Without libmigemo-dev at build time, migemo_session_absent.cpp stands in
// and every session raises ERomajiUnavailable.
// Tests:    tests/romaji/test_romaji.cpp.
#pragma once

#include <string>

class TMigemoSession {
public:
    // The file name of the run-time library: soname 1, as Debian's
    // libmigemo1 installs it (libmigemo.so without a number comes only with
    // libmigemo-dev).
    static constexpr const char* LibraryName = "libmigemo.so.1";

    // Empty when the run-time library can be loaded (it is then loaded, and
    // stays), else the reason for people.
    static std::string LibraryUnavailable();

    // Loads the library and opens the dictionary with libmigemo's helper
    // tables beside it; sets the operators and the character routines.
    // Raises ERomajiUnavailable.
    explicit TMigemoSession(const std::string& DictionaryPath);
    ~TMigemoSession();
    TMigemoSession(const TMigemoSession&) = delete;
    TMigemoSession& operator=(const TMigemoSession&) = delete;

    // libmigemo's expression for a non-empty Query.
    std::string Query(const std::string& Query);

private:
    void* FMigemo = nullptr;  // a migemo*, typed only where the header is
};

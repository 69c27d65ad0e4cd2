// Romaji search: a query typed in romaji («toukyou») turned into an
// expression for the engine's scanner that matches what the query may stand
// for: kana of both widths, kanji words of the dictionary, full-width forms,
// and the query itself («(ﾄｳｷｮｳ|トウキョウ|当協会|東[京教]|...|toukyou)»).
//
// Takes:    a query in CP932 bytes. Characters that are not romaji (kana,
//           kanji, signs) pass through as literals, as libmigemo keeps them.
// Hands on: a CP932 pattern in the engine's syntax: libmigemo's groups,
//           alternatives and classes are our "( | )" and "[ ]"; every other
//           character of its output is a literal (each of the scanner's
//           metacharacters, and "-", escaped with a backslash; a single byte
//           in the lead-byte range as "\x00XX"). The empty query gives the
//           empty pattern.
// Owns:     the libmigemo object over the dictionary and a memo of the
//           expansions made so far. Nothing is loaded at construction, so a
//           program that holds an expander starts as quickly as one that
//           does not: the run-time library at the first Unavailable, Prepare
//           or Expand, the dictionary at the first Prepare or Expand.
// Invariants: the memo maps a query to exactly what libmigemo gives for it;
//           the libmigemo object, the memo and the fault are touched only
//           under FLock, by the caller's thread or Prepare's, one query at a
//           time: a caller waits at most for the opening or for one query
//           of the warm-up, never for the whole warm-up.
// Faults:   ERomajiUnavailable, with a message for people naming what to
//           install or which file is wrong; once opening has failed, every
//           Expand raises the same fault.
// Tests:    tests/romaji/test_romaji.cpp (the real dictionary through the
//           component, the metacharacters, the unavailable and hostile
//           dictionaries), tests/tools/test_re_match.cpp (--romaji).
#pragma once

#include <atomic>
#include <cstddef>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/exception.h"

// Romaji search cannot be offered: no libmigemo, no usable dictionary.
class ERomajiUnavailable : public Exception {
public:
    using Exception::Exception;
};

class TMigemoSession;

class TRomajiExpander {
public:
    // The environment variable that names a dictionary other than Debian's.
    static constexpr const char* DictionaryVariable = "QCARD_MIGEMO_DICT";
    // QCARD_MIGEMO_DICT when it is set and not empty, else Debian's
    // (DebianMigemoDictionary).
    static std::string DefaultDictionaryPath();

    explicit TRomajiExpander(std::string DictionaryPath = DefaultDictionaryPath());
    ~TRomajiExpander();
    TRomajiExpander(const TRomajiExpander&) = delete;
    TRomajiExpander& operator=(const TRomajiExpander&) = delete;

    const std::string& DictionaryPath() const noexcept { return FDictionaryPath; }

    // Empty when romaji search can be offered as far as can be told without
    // opening the dictionary: libmigemo loads and the dictionary is a
    // regular file that is not empty. Otherwise the reason, for people: the
    // fault of opening, once it has failed. Cheap (no dictionary is read).
    std::string Unavailable() const;

    // Starts opening the dictionary on a thread of its own, so that the
    // caller's thread goes on at once, and then fills the memo with the
    // queries of one and two lower-case letters, the ones libmigemo is
    // slowest at (tens of milliseconds for «k» or «s»: they stand for every
    // word that begins with the sound). Does nothing after the first call.
    void Prepare();

    // The expression for Query. Opens the dictionary first when it is not
    // open (or waits for Prepare's thread to have opened it). Raises
    // ERomajiUnavailable, and ERegExpParser for a query that is not code
    // page 932 text (which libmigemo would split), at its first character
    // that is none: the engine's own fault for a lead byte at the end.
    std::string Expand(const std::string& Query);

    // The memo holds at most this many bytes of expressions: the warm-up
    // takes about 220 KB, a typed query a few KB; beyond it a new query is
    // expanded each time and not kept.
    static constexpr std::size_t MaxMemoBytes = std::size_t{16} << 20;

private:
    void Warm();
    // Under FLock: opens the dictionary unless it is open; raises the fault
    // of opening, now or as it was.
    TMigemoSession& OpenLocked();
    void Remember(const std::string& Query, const std::string& Pattern);

    std::string FDictionaryPath;
    mutable std::mutex FLock;
    std::unique_ptr<TMigemoSession> FSession;
    std::unordered_map<std::string, std::string> FMemo;
    std::size_t FMemoBytes = 0;
    std::optional<ERomajiUnavailable> FOpenFault;  // set once opening has failed
    std::future<void> FWarming;                    // Prepare's thread
    std::atomic<bool> FStopWarming{false};
};

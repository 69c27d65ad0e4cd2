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
// Owns:     the libmigemo child (romaji/migemo_child.h) over the
//           dictionary, the worker thread that alone talks to it, and a
//           memo of the expansions made so far. Nothing is loaded at
//           construction, so a program that holds an expander starts as
//           quickly as one that does not: the run-time library at the first
//           Unavailable, Prepare or Expand, the dictionary (in the child) at
//           the first Prepare or expansion.
// Invariants: libmigemo runs only in the child, so nothing it does can end
//           or stop the caller's process; the caller's thread never waits
//           for libmigemo but in Expand, which waits for its own query and
//           at most one warm-up query before it, each within
//           TRomajiDeadlines::Query. The memo maps a query to exactly what
//           libmigemo gives for it. The memo, the requests and the fault are
//           touched only under FLock, which no one holds across a query.
// Faults:   ERomajiUnavailable, with a message for people naming what to
//           install or which file is wrong; once opening has failed or the
//           child has crashed, every expansion raises the same fault.
//           ERomajiTimedOut for a query that ran past its deadline: that
//           query only (its child is killed, the next query starts another).
//           ERegExpParser for a query longer than MaxQueryBytes or not code
//           page 932 text, raised on the caller's thread.
// Tests:    tests/romaji/test_romaji.cpp (the real dictionary through the
//           component, the metacharacters, the unavailable and hostile
//           dictionaries, a crashing and a stopped child),
//           tests/tools/test_re_match.cpp (--romaji),
//           tests/app/test_form_romaji.cpp (the window's use).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/exception.h"

// Romaji search cannot be offered: no libmigemo, no usable dictionary.
class ERomajiUnavailable : public Exception {
public:
    using Exception::Exception;
};

// One query ran past its deadline; romaji search stays on.
class ERomajiTimedOut : public ERomajiUnavailable {
public:
    using ERomajiUnavailable::ERomajiUnavailable;
};

// How long libmigemo may take. Opening: it reads Debian's dictionary in
// 0.1 to 0.3 s. A query: the slowest one-letter query of a dictionary at
// the caps takes 0.5 to 1.2 s, a two-letter one 0.1 s, a query of
// MaxQueryBytes with Debian's 0.35 s (bench/README.md).
struct TRomajiDeadlines {
    std::chrono::milliseconds Open{10'000};
    std::chrono::milliseconds Query{3'000};
};

struct TRomajiOptions {
    TRomajiDeadlines Deadlines;
    // Off only in tests that hand libmigemo what the checks would refuse.
    bool CheckFiles = true;
};

class TMigemoChild;

class TRomajiExpander {
public:
    // The environment variable that names a dictionary other than Debian's.
    static constexpr const char* DictionaryVariable = "QCARD_MIGEMO_DICT";
    // QCARD_MIGEMO_DICT when it is set and not empty, else Debian's
    // (DebianMigemoDictionary).
    static std::string DefaultDictionaryPath();

    // The longest query: 64 capitalised parts («Ka» 64 times, each part a
    // word of its own) take libmigemo 0.35 s with Debian's dictionary, and
    // each part is a one- or two-letter query's work; «Ka» 500 times took
    // 5 s. A romaji query is a word or two; text pasted in is searched as
    // typed, with the item off.
    static constexpr std::size_t MaxQueryBytes = 128;

    // What an expansion asked for with ExpandLater ends with: the pattern,
    // or the fault (Pattern then empty).
    using TDone = std::function<void(const std::string& Pattern, std::exception_ptr Fault)>;

    explicit TRomajiExpander(std::string DictionaryPath = DefaultDictionaryPath(),
                             TRomajiOptions Options = {});
    ~TRomajiExpander();
    TRomajiExpander(const TRomajiExpander&) = delete;
    TRomajiExpander& operator=(const TRomajiExpander&) = delete;

    const std::string& DictionaryPath() const noexcept { return FDictionaryPath; }

    // Empty when romaji search can be offered as far as can be told without
    // opening the dictionary: libmigemo loads and the dictionary is a
    // regular file that is not empty. Otherwise the reason, for people: the
    // fault of opening, once it has failed. Cheap (no dictionary is read).
    std::string Unavailable() const;

    // Starts opening the dictionary on the worker, so that the caller's
    // thread goes on at once, and then fills the memo with the queries of
    // one and two lower-case letters, the ones libmigemo is slowest at
    // (tens of milliseconds for «k» or «s»: they stand for every word that
    // begins with the sound), while no query is asked for. Does nothing
    // after the first call.
    void Prepare();

    // The expression for Query, waiting for it. Opens the dictionary first
    // when it is not open. Raises the faults above: ERegExpParser for a
    // query that is not code page 932 text (which libmigemo would split),
    // at its first character that is none (the engine's own fault for a
    // lead byte at the end), or that is too long, at its first character
    // past MaxQueryBytes.
    std::string Expand(const std::string& Query);

    // The expression for Query when it is at hand (the memo, the empty
    // query), without waiting; nullopt when it must be asked for. Raises
    // the faults of the query and the fault of opening, if any.
    std::optional<std::string> Ready(const std::string& Query);

    // Asks for Query's expression on the worker; Done is called there with
    // the pattern or the fault, unless the expander goes first (requests
    // still waiting then are dropped). Raises the faults of the query at
    // once, on the caller's thread.
    void ExpandLater(const std::string& Query, TDone Done);

    // Whether the warm-up that Prepare began has ended (every query of it
    // made or its fault met, or romaji search failed).
    bool Warmed() const;
    // The libmigemo child's process id while it runs, else 0 (for tests).
    pid_t ChildPid() const;

    // The memo holds at most this many bytes of expressions: the warm-up
    // takes about 220 KB, a typed query a few KB; beyond it a new query is
    // expanded each time and not kept.
    static constexpr std::size_t MaxMemoBytes = std::size_t{16} << 20;

private:
    struct TRequest {
        std::string Query;
        TDone Done;  // empty for a warm-up query
    };
    void StartWorker();
    void Work();
    bool NextRequest(std::unique_lock<std::mutex>& lock, TRequest& request);
    std::string Ask(const std::string& Query);
    TMigemoChild& Child();
    void Remember(const std::string& Query, const std::string& Pattern);

    std::string FDictionaryPath;
    TRomajiOptions FOptions;
    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::deque<TRequest> FRequests;
    bool FWarming = false;      // Prepare was called
    std::size_t FWarmNext = 0;  // the next warm-up query to ask
    std::size_t FWarmDone = 0;  // the warm-up queries made or met in the memo
    bool FStop = false;
    std::unique_ptr<TMigemoChild> FChild;  // made and used by the worker only
    std::unordered_map<std::string, std::string> FMemo;
    std::size_t FMemoBytes = 0;
    std::optional<ERomajiUnavailable> FOpenFault;  // set once romaji search has failed
    std::thread FWorker;
};

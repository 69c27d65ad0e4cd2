// libmigemo in a process of its own. Private to romaji/.
//
// Why a process: libmigemo trusts its dictionary, and a file the checks
// did not foresee may make it crash (a key of a million letters recursed
// until the stack ended) or work for tens of seconds. In a child process
// a crash takes only the child, and a child that does not answer by its
// deadline is killed: the program that asked (the window, with the user's
// unsaved list) goes on, told why.
//
// Takes:    the dictionary's path (already checked by CheckMigemoFiles),
//           then queries in CP932 bytes, one at a time.
// Hands on: TMigemoSession's expression for each query, as it gives it in
//           process.
// How:      the child is this very program, started again from
//           /proc/self/exe with QCARD_MIGEMO_CHILD naming the dictionary,
//           so that a copied or installed program needs no helper beside
//           it. Before main runs, the child sees the variable, opens the
//           dictionary and answers requests on its standard input, a
//           socket to the parent, until the socket closes; it never
//           returns to main. Each message is a 4-byte length and bytes; a
//           reply starts with one byte: an answer, a fault for people, or
//           an expression too large to hand on.
// Owns:     the child, which ends with the object (killed, and reaped).
// Invariants: once the child is gone (a crash, a deadline passed, Kill),
//           it is reaped, the object is unusable and every later Query
//           raises the same fault; a fault the child reports leaves it
//           serving. Kill may be called from any thread, also while Query
//           waits.
// Costs:    starting the child is one exec and the dictionary's reading;
//           a query costs a round trip over the socket (tens of
//           microseconds: see bench/README.md) besides libmigemo's time.
// Tests:    tests/romaji/test_romaji.cpp (a child that crashes, one that
//           does not answer), tests/app/test_form_romaji.cpp.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "romaji/romaji_expander.h"

class TMigemoChild {
public:
    // The variable that makes the program a child; it names the dictionary.
    static constexpr const char* ChildVariable = "QCARD_MIGEMO_CHILD";

    // Starts the child, which opens the dictionary. Raises
    // ERomajiUnavailable when no child can be had.
    TMigemoChild(const std::string& DictionaryPath, const TRomajiDeadlines& Deadlines);
    ~TMigemoChild();
    TMigemoChild(const TMigemoChild&) = delete;
    TMigemoChild& operator=(const TMigemoChild&) = delete;

    // Waits for the child's word that the dictionary is open, at most
    // Deadlines.Open. Raises ERomajiUnavailable (the dictionary refused by
    // libmigemo, a crash, the deadline passed, Kill).
    void AwaitOpen();

    // libmigemo's expression for a non-empty Query, within Deadlines.Query.
    // Raises ERomajiUnavailable (a crash, Kill), ERomajiTimedOut, and
    // ERegExpParser with the engine's "too complex" for an expression
    // larger than the child hands on (4 MB).
    std::string Query(const std::string& Query);

    // Ends the child now; a Query waiting on it raises. Thread-safe.
    void Kill() noexcept;

    // The child's process id while it runs, else 0 (for tests).
    pid_t Pid() const;

private:
    std::string Exchange(const std::string& request, std::chrono::milliseconds deadline);
    [[noreturn]] void Fail(bool timedOut);
    int Reap();

    std::string FDictionaryPath;
    TRomajiDeadlines FDeadlines;
    int FSocket = -1;
    mutable std::mutex FPidLock;  // FPid against Kill from another thread
    pid_t FPid = 0;
    bool FKilled = false;  // by Kill: no fault of libmigemo's
    std::optional<ERomajiUnavailable> FFault;
};

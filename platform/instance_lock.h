// One running window per data file.
//
// `TInstanceLock` holds an exclusive advisory lock on a lock file beside the
// data file for as long as it lives. The system drops the lock when its
// holder ends in any way (a crash or a kill included), so a stale lock file
// never blocks the next start: the next `TryAcquire` simply takes it.
//
// Invariants:
//  - A lock file this creates is private (0600; see file_access.h), and an
//    existing one of the process's own user is made so: another user then
//    cannot open it, let alone hold a lock on it that keeps q_card out.
//  - A lock file that cannot be opened for writing (another user's, mode
//    0444, a folder) is locked through a read-only descriptor, which
//    flock() takes just as well. A symlink is never followed.
//  - The holder says what it is (`TLockHolder`) by a shared record lock on
//    one byte of its kind, taken right after the file's lock and dropped
//    with it; a record lock needs no write access and leaves the file's
//    bytes alone. A holder that marks nothing (an older q_card, another
//    program) is `Other`.
// Tests: tests/platform/test_instance_lock.cpp.
#pragma once

#include <string>

// Who holds a list's lock.
enum class TLockHolder {
    None,    // nobody
    Window,  // a q_card window
    Import,  // a q_card --import
    Other,   // something that does not say
};

class TInstanceLock {
public:
    TInstanceLock() = default;
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    // True when this process now holds the lock on `lockFile` (created when
    // missing); false when another process holds it. Raises EInOutError
    // when the lock file cannot be opened at all.
    bool TryAcquire(const std::string& lockFile, TLockHolder as = TLockHolder::Window);
    void Release() noexcept;
    // True when some process holds the lock on `lockFile` now, without
    // taking it: for a reader of the data file that only warns. (For an
    // instant it holds a shared lock, which a start at that very instant
    // takes for a running window.)
    static bool HeldByAnother(const std::string& lockFile);
    // Who holds the lock on `lockFile` now (None also when there is no lock
    // file). Reads the holder's mark first, so that a marked holder is told
    // without even the instant's shared lock of `HeldByAnother`.
    static TLockHolder HolderOf(const std::string& lockFile);
    bool Held() const noexcept { return FFd >= 0; }

private:
    int FFd = -1;
};

// One running window per data file.
//
// `TInstanceLock` holds an exclusive advisory lock on a lock file beside the
// data file for as long as it lives. The system drops the lock when its
// holder ends in any way (a crash or a kill included), so a stale lock file
// never blocks the next start: the next `TryAcquire` simply takes it.
#pragma once

#include <string>

class TInstanceLock {
public:
    TInstanceLock() = default;
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    // True when this process now holds the lock on `lockFile` (created when
    // missing); false when another process holds it. Raises EInOutError
    // when the lock file cannot be opened at all.
    bool TryAcquire(const std::string& lockFile);
    void Release() noexcept;
    bool Held() const noexcept { return FFd >= 0; }

private:
    int FFd = -1;
};

// The lock file held while the programmer is searched for: the hardware link's own lock
// on theSystemState.lockFilePath, so the search and the link's re-open use one lock and
// one file. It is held only for the scope of one search and deleted before it is let go,
// so it is never held while a command (and a re-open under it) can run.
#pragma once
#include "hardware/link_checks.h"

#include <string>

class MachineSearchLock {
public:
    // Takes the lock on `path`; refused (Held() false) when the path is empty, cannot be
    // opened, or another copy holds it.
    explicit MachineSearchLock(const char* path);
    // Deletes the file while it is still held, then lets go of it.
    ~MachineSearchLock();
    MachineSearchLock(const MachineSearchLock&) = delete;
    MachineSearchLock& operator=(const MachineSearchLock&) = delete;

    bool Held() const { return lock_.Held(); }

private:
    std::string path_;
    LinkLockFile lock_; // released after the destructor's body has deleted the file
};

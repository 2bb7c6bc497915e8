/*
 * Holds a file under an exclusive flock for as long as its descriptor stays open, so the system
 * drops the lock even when the process dies.
 */
#include "app/core/lock_file.h"

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

ExclusiveLockFile::~ExclusiveLockFile() { Close(false); }

int ExclusiveLockFile::Open(const char* path) {
    if (fd_ >= 0)
        return 1;
    if (!path || !path[0] || std::strlen(path) >= sizeof path_)
        return 0;
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor and the lock.
    int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return 0;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return 0;
    }
    fd_ = fd;
    std::snprintf(path_, sizeof path_, "%s", path);
    return 1;
}

void ExclusiveLockFile::Close(bool removeFile) {
    if (fd_ < 0)
        return;
    if (removeFile)
        ::unlink(path_);
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
    path_[0] = 0;
}

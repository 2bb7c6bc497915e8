// The lock file that keeps two running copies from opening the programmer at once. It is
// opened for reading and writing, created when missing, and held exclusively: a second
// opener (another copy, or another handle of this one) is refused until it is closed.
#pragma once

class ExclusiveLockFile {
public:
    ExclusiveLockFile() = default;
    ~ExclusiveLockFile();
    ExclusiveLockFile(const ExclusiveLockFile&) = delete;
    ExclusiveLockFile& operator=(const ExclusiveLockFile&) = delete;

    // Returns 1 when the file is now held by this object (also when it already was), 0
    // when the path is empty, cannot be opened, or is held elsewhere.
    int Open(const char* path);
    // Releases the file; with removeFile also deletes it (while still holding it, so no
    // other copy deletes a file that is being taken).
    void Close(bool removeFile);
    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    char path_[1024] = {};
};

// Saving a file whole or not at all: the bytes go to a temporary file in the target's
// folder, every write and the close are checked, and only then is the temporary file
// renamed over the target. A save that fails at any step leaves the old file as it was.
#pragma once
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace qv {

class AtomicFile {
public:
    // Creates the temporary file. It cannot be made when the folder is missing or not
    // writable, or when the target exists and may not be written (as opening it for
    // writing would refuse) or is no regular file (a named pipe, a device, a folder is
    // never replaced); then IsOpen() is false.
    explicit AtomicFile(const std::string& path);
    // Without a successful Commit the temporary file is removed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool IsOpen() const { return stream_ != nullptr; }
    // The open temporary file for writers that take a stream (null when not open).
    std::FILE* Stream() const { return stream_; }
    // Appends bytes; false (and the save fails) when they were not all written.
    bool Write(const void* data, size_t size);
    // Marks the save failed (a writer working on Stream() reported an error); the reason
    // is the errno that writer's failed call left.
    void Fail();
    // The errno of the step that failed first (0 while none did).
    int Error() const { return error_; }
    // Flushes, syncs and closes the temporary file and renames it over the target; true
    // when the target now holds exactly what was written. Once only.
    bool Commit();
    // Why the file could not be made or saved: the system's text of the step that failed
    // ("No space left on device") or what the target is ("not a regular file (a named
    // pipe)"), "" while nothing failed.
    const std::string& Problem() const { return problem_; }

private:
    void Discard();
    // Keeps the first failure's errno and text (the system's text of `error` when none).
    void Refuse(int error, const std::string& problem = {});

    std::string target_;
    std::string temp_;
    std::FILE* stream_ = nullptr;
    bool failed_ = false;
    int error_ = 0;
    std::string problem_;
};

// Saves the bytes as the whole file; 1 on success, 0 with the old file kept and errno the
// reason.
int SaveWholeFile(const std::string& path, const void* data, size_t size);

// The target a temporary file name stands for: "." + target + "." + six letters or digits
// (the name a save gives its temporary file); empty when the name is not of that form.
std::string SaveTemporaryTarget(const std::string& name);

// Removes from `folder` the temporary files that saves of the files `ownsTarget` accepts
// left behind when their process was killed: regular files whose name has the form above
// and that no running save holds (a save locks its temporary file). Returns the number
// removed.
int RemoveStaleTemporaries(const std::string& folder, const std::function<bool(const std::string&)>& ownsTarget);

// "" when `path` names an existing regular file (a symbolic link is followed); else why
// not: the system's text ("No such file or directory") or "not a regular file (a named
// pipe)", "(a folder)", "(a device)".
std::string RegularFileProblem(const std::string& path);

// Opens an existing regular file for binary reading; a named pipe or a device is opened
// without blocking and refused. Null with the reason in `problem` (when given) otherwise.
std::FILE* OpenRegularFile(const std::string& path, std::string* problem = nullptr);

// Reads at most `limit` bytes of a regular file into `out`; 0 when it does not open or is
// not a regular file (a named pipe or a device is opened without blocking and refused).
int ReadRegularFile(const std::string& path, size_t limit, std::vector<unsigned char>& out);

} // namespace qv

#include "platform/atomic_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

// The file a path names: a symbolic link is followed, so the link itself stays.
std::string FinalTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved))
            return resolved;
    }
    return path;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mode the saved file gets: the old file's, or what a new file would get.
mode_t SavedMode(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0)
        return st.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string SystemText(int err) { return std::strerror(err != 0 ? err : EIO); }

// What a file of this mode is when it is not a regular file.
std::string KindProblem(mode_t mode) {
    if (S_ISFIFO(mode))
        return "not a regular file (a named pipe)";
    if (S_ISDIR(mode))
        return "not a regular file (a folder)";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "not a regular file (a device)";
    return "not a regular file";
}

} // namespace

std::string RegularFileProblem(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return SystemText(errno);
    return S_ISREG(st.st_mode) ? std::string() : KindProblem(st.st_mode);
}

std::FILE* OpenRegularFile(const std::string& path, std::string* problem) {
    // Looked at before opening, so that no device is even opened; checked again on the
    // open file in case the name changed in between.
    std::string why = RegularFileProblem(path);
    std::FILE* f = nullptr;
    if (why.empty()) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0)
            why = SystemText(errno);
        else if (!S_ISREG(st.st_mode))
            why = KindProblem(st.st_mode);
        else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || !(f = ::fdopen(fd, "rb")))
            why = SystemText(errno);
        if (!f && fd >= 0)
            ::close(fd);
    }
    if (problem)
        *problem = why;
    return f;
}

AtomicFile::AtomicFile(const std::string& path) : target_(FinalTarget(path)) {
    if (target_.empty() || target_.back() == '/')
        return;
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            problem_ = KindProblem(st.st_mode);
        else if (::access(target_.c_str(), W_OK) != 0)
            problem_ = SystemText(errno);
        if (!problem_.empty())
            return;
    }
    const mode_t mode = SavedMode(target_);
    std::string temp = FolderOf(target_) + "." + NameOf(target_) + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        problem_ = SystemText(errno);
        return;
    }
    temp_ = temp;
    if (::fchmod(fd, mode) != 0 || !(stream_ = ::fdopen(fd, "wb"))) {
        problem_ = SystemText(errno);
        ::close(fd);
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

AtomicFile::~AtomicFile() { Discard(); }

void AtomicFile::Discard() {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool AtomicFile::Write(const void* data, size_t size) {
    if (!stream_ || failed_)
        return false;
    if (size != 0 && std::fwrite(data, 1, size, stream_) != size) {
        problem_ = SystemText(errno);
        failed_ = true;
    }
    return !failed_;
}

void AtomicFile::Fail() {
    // A stream error just now left its reason in errno.
    const int err = errno;
    if (problem_.empty() && stream_ && std::ferror(stream_))
        problem_ = SystemText(err);
    failed_ = true;
}

bool AtomicFile::Commit() {
    if (!stream_)
        return false;
    auto step = [this](bool done) {
        if (!done && problem_.empty())
            problem_ = SystemText(errno);
        return done;
    };
    bool ok = !failed_ && step(std::fflush(stream_) == 0 && !std::ferror(stream_));
    ok = ok && step(::fsync(::fileno(stream_)) == 0);
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    ok = ok && step(closed);
    // The target may have become a named pipe or a folder since the temporary was made.
    struct stat st {};
    if (ok && ::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        problem_ = KindProblem(st.st_mode);
        ok = false;
    }
    ok = ok && step(std::rename(temp_.c_str(), target_.c_str()) == 0);
    if (ok)
        temp_.clear();
    else if (problem_.empty())
        problem_ = SystemText(EIO);
    Discard();
    return ok;
}

int SaveWholeFile(const std::string& path, const void* data, size_t size) {
    AtomicFile file(path);
    if (!file.IsOpen())
        return 0;
    file.Write(data, size);
    return file.Commit() ? 1 : 0;
}

int ReadRegularFile(const std::string& path, size_t limit, std::vector<unsigned char>& out)
{
    out.clear();
    std::FILE* f = OpenRegularFile(path);
    if (f == nullptr)
        return 0;
    out.resize(limit);
    const size_t got = std::fread(out.data(), 1, limit, f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return 0;
    out.resize(got);
    return 1;
}

} // namespace qv

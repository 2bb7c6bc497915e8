#include "platform/atomic_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <cstdlib>
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

// The file a path names: a symbolic link is followed, so the link itself stays.
std::string FinalTarget(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved))
            return resolved;
    }
    return path;
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mode the saved file gets: the old file's, or what a new file would get.
mode_t SavedMode(const std::string& target)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0)
        return st.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The errno just left by a failed call, never 0.
int LastError() { return errno != 0 ? errno : EIO; }

std::string SystemText(int err) { return std::strerror(err != 0 ? err : EIO); }

// What a file of this mode is when it is not a regular file.
std::string KindProblem(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "not a regular file (a named pipe)";
    if (S_ISDIR(mode))
        return "not a regular file (a folder)";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "not a regular file (a device)";
    return "not a regular file";
}

} // namespace

std::string RegularFileProblem(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return SystemText(errno);
    return S_ISREG(st.st_mode) ? std::string() : KindProblem(st.st_mode);
}

std::FILE* OpenRegularFile(const std::string& path, std::string* problem)
{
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

AtomicFile::AtomicFile(const std::string& path) : target_(FinalTarget(path))
{
    if (target_.empty() || target_.back() == '/') {
        Refuse(EISDIR);
        return;
    }
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            Refuse(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, KindProblem(st.st_mode));
        else if (::access(target_.c_str(), W_OK) != 0)
            Refuse(LastError());
        if (error_ != 0)
            return;
    }
    const mode_t mode = SavedMode(target_);
    std::string temp = FolderOf(target_) + "." + NameOf(target_) + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        Refuse(LastError());
        return;
    }
    temp_ = temp;
    // Held until the file is closed: a start-up clean-up leaves a save in progress alone.
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (::fchmod(fd, mode) != 0 || !(stream_ = ::fdopen(fd, "wb"))) {
        Refuse(LastError());
        ::close(fd);
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

AtomicFile::~AtomicFile() { Discard(); }

void AtomicFile::Discard()
{
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool AtomicFile::Write(const void* data, size_t size)
{
    if (!stream_ || failed_)
        return false;
    errno = 0;
    if (size != 0 && std::fwrite(data, 1, size, stream_) != size)
        Fail();
    return !failed_;
}

void AtomicFile::Refuse(int error, const std::string& problem)
{
    if (error_ != 0)
        return;
    error_ = error;
    problem_ = problem.empty() ? SystemText(error) : problem;
}

void AtomicFile::Fail()
{
    if (!failed_ && error_ == 0)
        Refuse(LastError());
    failed_ = true;
}

bool AtomicFile::Commit()
{
    if (!stream_)
        return false;
    auto step = [this](bool done) {
        if (!done && error_ == 0)
            Refuse(LastError());
        return done;
    };
    errno = 0;
    bool ok = !failed_ && step(std::fflush(stream_) == 0 && !std::ferror(stream_));
    ok = ok && step(::fsync(::fileno(stream_)) == 0);
    errno = 0;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    ok = ok && step(closed);
    // The target may have become a named pipe or a folder since the temporary was made.
    struct stat st {};
    if (ok && ::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        Refuse(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, KindProblem(st.st_mode));
        ok = false;
    }
    ok = ok && step(std::rename(temp_.c_str(), target_.c_str()) == 0);
    if (ok)
        temp_.clear();
    else if (error_ == 0)
        Refuse(EIO);
    Discard();
    return ok;
}

int SaveWholeFile(const std::string& path, const void* data, size_t size)
{
    int error = 0;
    {
        AtomicFile file(path);
        if (file.IsOpen()) {
            file.Write(data, size);
            if (file.Commit())
                return 1;
        }
        error = file.Error();
    }
    errno = error != 0 ? error : EIO;
    return 0;
}

std::string SaveTemporaryTarget(const std::string& name)
{
    constexpr size_t kSuffix = 7; // "." and the six characters mkstemp fills in
    if (name.size() < 1 + 1 + kSuffix || name[0] != '.' || name[name.size() - kSuffix] != '.')
        return {};
    for (size_t i = name.size() - kSuffix + 1; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return {};
    }
    return name.substr(1, name.size() - 1 - kSuffix);
}

int RemoveStaleTemporaries(const std::string& folder, const std::function<bool(const std::string&)>& ownsTarget)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return 0;
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const std::string target = SaveTemporaryTarget(name);
        if (target.empty() || !ownsTarget(target))
            continue;
        const std::string path = prefix + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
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

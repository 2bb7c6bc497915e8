#include "buffer/file_utils.h"

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string& ProgramDir()
{
    static std::string dir;
    return dir;
}

} // namespace

const char* ProgramDirectory()
{
    std::string& dir = ProgramDir();
    if (dir.empty()) {
        char cwd[1024];
        if (::getcwd(cwd, sizeof cwd - 1))
            dir = cwd;
        if (dir.empty() || dir.back() != '/')
            dir += '/';
    }
    return dir.c_str();
}

void SetProgramDirectory(const char* folder)
{
    std::string& dir = ProgramDir();
    // A null or empty folder clears the setting, and the next ProgramDirectory call takes the
    // current directory again.
    dir = folder ? folder : "";
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
}

int MakeProgramPath(char* text, size_t capacity)
{
    std::string joined = std::string(ProgramDirectory()) + text;
    if (joined.size() + 1 > capacity)
        return 0;
    std::memcpy(text, joined.c_str(), joined.size() + 1);
    return 1;
}

int FileExists(const char* path)
{
    struct stat st {};
    return path != nullptr && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

int IsNonRegularFile(const char* path)
{
    struct stat st {};
    return path != nullptr && ::stat(path, &st) == 0 && !S_ISREG(st.st_mode);
}

uint64_t BytesLeftInFile(std::FILE* stream)
{
    struct stat st {};
    const off_t at = ::ftello(stream);
    if (at < 0 || ::fstat(::fileno(stream), &st) != 0 || st.st_size < at)
        return 0;
    return static_cast<uint64_t>(st.st_size - at);
}

uint64_t QueryFileSize(const char* path)
{
    struct stat st {};
    if (::stat(path, &st) != 0)
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

int ReadTextLine(char* buffer, int n, std::FILE* in)
{
    int stored = 0;
    int last = 0xFF;
    while (stored < n) {
        int c = std::fgetc(in);
        if (c == EOF)
            break;
        last = c;
        buffer[stored++] = static_cast<char>(c);
        // A line end in first place does not stop the loop, which absorbs the LF left over from a
        // CR LF pair. For "AB", CR, LF, "CD", CR the first call stops at the CR and the second
        // reads past the LF and yields "CD".
        if ((c == '\r' || c == '\n') && stored >= 2)
            break;
    }
    buffer[stored] = 0;
    int kept = 0;
    for (int i = 0; i < stored; ++i) {
        unsigned char c = static_cast<unsigned char>(buffer[i]);
        if (c >= '!' && c <= 0x7F)
            buffer[kept++] = static_cast<char>(c);
    }
    buffer[kept] = 0;
    return stored == 0 ? 0xFF : last;
}

void FolderOfPath(const char* path, char* folder, size_t capacity)
{
    if (capacity == 0)
        return;
    const char* slash = std::strrchr(path, '/');
    size_t n = slash ? static_cast<size_t>(slash - path) + 1 : 0;
    if (n + 1 > capacity)
        n = 0;
    std::memcpy(folder, path, n);
    folder[n] = 0;
}

#include "app/state_files.h"

#include "core/system_state.h"
#include "devlib/le_bytes.h"
#include "platform/atomic_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char kFolderFileName[] = "FileDir.dat";
const char kLastStateFileName[] = "EnLastState.dat";
const char kRecentFileName[] = "RecentFile.dat";
const char kDemoLastStateName[] = "laststat.dat";

namespace {

// The text and its terminating zero fill the array exactly; a longer text would not compile
// without a larger kRecentHeaderSize.
constexpr char kRecentHeader[kRecentHeaderSize] = "Recent File";
// The longest "RecentFile.dat": the header and eight entries of full length.
constexpr size_t kRecentFileMax = kRecentHeaderSize + 2 * kRecentEntries * (2 + kRecentPathMax);

int ReadBounded(const std::string& path, size_t limit, std::vector<unsigned char>& out)
{
    return qv::ReadRegularFile(path, limit, out);
}

// Creates or replaces the file with the bytes, whole or not at all; 0 when any step fails.
int WriteWhole(const std::string& path, const std::vector<unsigned char>& bytes)
{
    return qv::SaveWholeFile(path, bytes.data(), bytes.size());
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// One folder field: the text, then zeros to the end of the field (the text keeps room
// for its terminator).
void PutFolder(std::vector<unsigned char>& out, const char* field)
{
    size_t len = strnlen(field, kFolderField - 1);
    out.insert(out.end(), field, field + len);
    out.insert(out.end(), kFolderField - len, 0);
}

void PutList(std::vector<unsigned char>& out, const RecentList& list)
{
    for (size_t k = kRecentEntries; k-- > 0;) {
        const std::string* text = k < list.entries.size() ? &list.entries[k] : nullptr;
        size_t len = text ? std::min(text->size(), kRecentPathMax) : 0;
        out.push_back(static_cast<unsigned char>(len & 0xFF));
        out.push_back(static_cast<unsigned char>(len >> 8));
        if (len)
            out.insert(out.end(), text->begin(), text->begin() + static_cast<std::ptrdiff_t>(len));
    }
}

// Four entries from `pos` on, oldest first; 0 when the bytes do not hold them.
int GetList(const std::vector<unsigned char>& in, size_t& pos, std::vector<std::string>& oldestFirst)
{
    for (size_t k = 0; k < kRecentEntries; ++k) {
        if (in.size() - pos < 2)
            return 0;
        int16_t len = static_cast<int16_t>(GetLe16(in.data() + pos));
        pos += 2;
        if (len < 0 || static_cast<size_t>(len) > kRecentPathMax || in.size() - pos < static_cast<size_t>(len))
            return 0;
        std::string text(reinterpret_cast<const char*>(in.data() + pos), static_cast<size_t>(len));
        if (text.find('\0') != std::string::npos)
            return 0;
        pos += static_cast<size_t>(len);
        oldestFirst.push_back(std::move(text));
    }
    return 1;
}

} // namespace

int IsOwnDataFileName(const std::string& name)
{
    for (const char* own : {kFolderFileName, kLastStateFileName, kRecentFileName, kDemoLastStateName, "SelDev.dat"})
        if (name == own)
            return 1;
    constexpr size_t kSerial = 12;
    if (name.size() <= kSerial)
        return 0;
    const std::string extension = name.substr(kSerial);
    if (extension != ".dat" && extension != ".rep" && extension != ".sdev")
        return 0;
    for (size_t i = 2; i < kSerial; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
            return 0;
    return 1;
}

int AddRecentPath(RecentList& list, const std::string& path)
{
    if (path.empty() || path.size() > kRecentPathMax)
        return 0;
    auto& e = list.entries;
    for (size_t i = 0; i < e.size(); ++i) {
        if (SameIgnoringCase(e[i], path)) {
            std::swap(e[0], e[i]);
            return 1;
        }
    }
    e.insert(e.begin(), path);
    if (e.size() > kRecentEntries)
        e.resize(kRecentEntries);
    return 1;
}

void PromoteRecentEntry(RecentList& list, size_t k)
{
    auto& e = list.entries;
    if (k >= e.size())
        return;
    for (size_t i = 0; i < e.size(); ++i) {
        if (SameIgnoringCase(e[i], e[k])) {
            std::swap(e[0], e[i]);
            return;
        }
    }
}

int ReadFolderFile(const std::string& path, SystemState& state)
{
    std::vector<unsigned char> in;
    if (!ReadBounded(path, kFolderFileSize, in) || in.size() != kFolderFileSize)
        return 0;
    char* fields[3] = {state.lastDataDir, state.lastProjectDir, state.lastNsfDir};
    for (size_t i = 0; i < 3; ++i)
        if (!std::memchr(in.data() + i * kFolderField, 0, kFolderField))
            return 0;
    for (size_t i = 0; i < 3; ++i)
        std::memcpy(fields[i], in.data() + i * kFolderField, kFolderField);
    return 1;
}

int WriteFolderFile(const std::string& path, const SystemState& state)
{
    std::vector<unsigned char> out;
    out.reserve(kFolderFileSize);
    PutFolder(out, state.lastDataDir);
    PutFolder(out, state.lastProjectDir);
    PutFolder(out, state.lastNsfDir);
    return WriteWhole(path, out);
}

int ReadLastStateFile(const std::string& path, int32_t& enableLastState)
{
    std::vector<unsigned char> in;
    if (!ReadBounded(path, 4, in) || in.size() != 4)
        return 0;
    enableLastState = static_cast<int32_t>(GetLe32(in.data()));
    return 1;
}

int WriteLastStateFile(const std::string& path, int32_t enableLastState)
{
    std::vector<unsigned char> out(4);
    PutLe32(out.data(), static_cast<uint32_t>(enableLastState));
    return WriteWhole(path, out);
}

int ReadRecentFile(const std::string& path, RecentList& files, RecentList& projects)
{
    std::vector<unsigned char> in;
    if (!ReadBounded(path, kRecentFileMax, in) || in.size() < kRecentHeaderSize
        || std::memcmp(in.data(), kRecentHeader, kRecentHeaderSize) != 0)
        return 0;
    size_t pos = kRecentHeaderSize;
    std::vector<std::string> fileTexts, projectTexts;
    if (!GetList(in, pos, fileTexts) || !GetList(in, pos, projectTexts))
        return 0;
    for (const std::string& text : fileTexts)
        if (!text.empty())
            AddRecentPath(files, text);
    for (const std::string& text : projectTexts)
        if (!text.empty())
            AddRecentPath(projects, text);
    return 1;
}

int WriteRecentFile(const std::string& path, const RecentList& files, const RecentList& projects)
{
    std::vector<unsigned char> out(kRecentHeader, kRecentHeader + kRecentHeaderSize);
    PutList(out, files);
    PutList(out, projects);
    return WriteWhole(path, out);
}

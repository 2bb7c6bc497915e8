/*
 * Keeps recent message lines in memory and copies each one to a log file. Print and WriteSummary
 * both go through Append, which writes to the file before it touches the line array. WriteToFile
 * opens logPath_ at the first line and the handle then stays open until CloseFile. Switching logs
 * closes the old file and creates the new one empty, leaving its opening to the next line.
 */
#include "core/log_book.h"

#include "core/system_state.h"

namespace {

// Creates an empty file; with `exclusive`, only when no file of that name exists yet.
bool CreateEmpty(const std::string& path, bool exclusive)
{
    // The "x" makes fopen fail on an existing file instead of emptying it; plain "wb" truncates.
    std::FILE* f = std::fopen(path.c_str(), exclusive ? "wbx" : "wb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

} // namespace

LogLineStyle LogLevelStyle(int16_t level)
{
    switch (level) {
    case LOG_Info: return {false, 0, 0, 0};
    case LOG_Status: return {true, 50, 0, 50};
    case LOG_Warning: return {true, 196, 0, 255};
    default: return {true, 196, 0, 0};
    }
}

MsgLogBook::MsgLogBook(const std::string& dataDir) : dataDir_(dataDir)
{
    logPath_ = dataDir_ + "Message.log";
    CreateEmpty(logPath_, false);
}

MsgLogBook::~MsgLogBook()
{
    FlushAll();
    CloseFile();
}

int MsgLogBook::Print(int16_t level, const std::string& text)
{
    Append(level, text);
    return 1;
}

void MsgLogBook::Append(int16_t level, const std::string& text)
{
    WriteToFile(text);
    lines_.push_back(CMsgLine{level, text});
    if (lines_.size() > kMaxLines) {
        // Dropping 51 lines at once means the next trim is 51 lines away, rather than shifting the
        // array on every append.
        lines_.erase(lines_.begin(), lines_.end() - kKeptLines);
        lines_.shrink_to_fit();
    }
}

void MsgLogBook::FlushAll()
{
    if (file_)
        std::fflush(file_);
    lines_.clear();
    lines_.shrink_to_fit();
}

int MsgLogBook::SwitchLogFile(const std::string& baseName) { return SwitchLogFileAt(baseName, std::time(nullptr)); }

int MsgLogBook::SwitchLogFileAt(const std::string& baseName, std::time_t when)
{
    // Stays in use as the stamp if the local time can't be had.
    char stamp[32] = "00000000000000";
    std::tm local{};
    if (localtime_r(&when, &local))
        std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);

    FlushAll();
    // With file_ null again, WriteToFile opens whatever logPath_ then names.
    CloseFile();

    std::string stem = dataDir_ + baseName + "_" + stamp;
    std::string path = stem + ".log";
    // n runs one ahead of the name being tried: at n = 3 it is "_2", so the last candidate is
    // "_999".
    for (int n = 2; !CreateEmpty(path, true); ++n) {
        if (n > 999) {
            // No free name (or the folder is not writable): keep to the last candidate.
            logPath_ = path;
            openFailed_ = false;
            return 0;
        }
        path = stem + "_" + std::to_string(n) + ".log";
    }
    logPath_ = path;
    openFailed_ = false;
    return 1;
}

void MsgLogBook::WriteSummary()
{
    char buf[64];
    // The leading LF gives a blank line in the file, yet the text stays one entry in lines_.
    Append(LOG_Trace, "\nCurrent Summary");
    Append(LOG_Trace, "===================");
    std::snprintf(buf, sizeof buf, "Current Count: %d", theSystemState.currentCount);
    Append(LOG_Trace, buf);
    std::snprintf(buf, sizeof buf, "Current Failure: %d", theSystemState.failureCount);
    Append(LOG_Trace, buf);
    std::snprintf(buf, sizeof buf, "Target Count: %d", theSystemState.targetCount);
    Append(LOG_Trace, buf);
    std::snprintf(buf, sizeof buf, "Max Failure: %d", theSystemState.maxFailures);
    Append(LOG_Trace, buf);
    Append(LOG_Trace, "===================");
}

void MsgLogBook::WriteToFile(const std::string& text)
{
    if (!file_ && !openFailed_) {
        file_ = std::fopen(logPath_.c_str(), "ab");
        // After one failed open, later lines skip the file until a log switch clears the flag.
        openFailed_ = file_ == nullptr;
    }
    if (!file_)
        return; // an unwritable log file is not reported
    // Text-mode line breaks: every LF, the one ending the line too, becomes CR LF.
    std::string out;
    out.reserve(text.size() + 2);
    // "a\nb" is written as a, CR LF, b, CR LF.
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    out += "\r\n";
    std::fwrite(out.data(), 1, out.size(), file_);
    std::fflush(file_);
}

void MsgLogBook::CloseFile()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

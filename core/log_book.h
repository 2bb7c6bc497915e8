// The lines behind the message log pane and its log file.
// At most 100 lines are held for the screen: when the 101st arrives the oldest are dropped
// so that 50 stay. Every line is appended to the log file as it arrives (CR LF line breaks,
// nothing but the text), so no line is lost when the program ends abruptly.
#pragma once
#include "core/log_level.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

struct CMsgLine {
    int16_t level = LOG_Info;
    std::string text;
};

// How a line of a log level is drawn.
struct LogLineStyle {
    bool bold;
    uint8_t red, green, blue;
};
LogLineStyle LogLevelStyle(int16_t level);

// The mark in front of line `index` of `count` lines: ">>" for the newest, else two blanks.
inline const char* LogLinePrefix(size_t index, size_t count) { return index + 1 == count ? ">>" : "  "; }

class MsgLogBook {
public:
    static constexpr size_t kMaxLines = 100;
    static constexpr size_t kKeptLines = 50;

    // Logs to dataDir + "Message.log", created empty. dataDir ends with a separator or is
    // empty (the current directory).
    explicit MsgLogBook(const std::string& dataDir);
    ~MsgLogBook();
    MsgLogBook(const MsgLogBook&) = delete;
    MsgLogBook& operator=(const MsgLogBook&) = delete;

    // Appends one line; returns 1.
    int Print(int16_t level, const std::string& text);
    // Empties the line array; every line is already in the file.
    void FlushAll();
    // Continues in a new, empty file dataDir + base + "_" + "%Y%m%d%H%M%S" + ".log"; when
    // that name is taken (two switches in one second), "_2", "_3", ... go before ".log".
    // Returns 1 when the new file was created.
    int SwitchLogFile(const std::string& baseName);
    int SwitchLogFileAt(const std::string& baseName, std::time_t when);
    // Appends the statistics summary lines (LOG_Trace) of theSystemState.
    void WriteSummary();

    const std::vector<CMsgLine>& Lines() const { return lines_; }
    const std::string& LogPath() const { return logPath_; }

private:
    void Append(int16_t level, const std::string& text);
    void WriteToFile(const std::string& text);
    void CloseFile();

    std::string dataDir_;
    std::string logPath_;
    std::vector<CMsgLine> lines_;
    std::FILE* file_ = nullptr;
    bool openFailed_ = false;
};

// Records log lines and message boxes for the lifetime of the object, and answers boxes
// from a queue of scripted buttons (the default button when the queue is empty).
#pragma once
#include "core/messages.h"

#include <deque>
#include <string>
#include <vector>

namespace qvtest {

struct LoggedLine {
    int16_t level;
    std::string text;
};

struct ShownBox {
    BoxIcon icon;
    BoxButtons buttons;
    std::string text;
};

class MessageRecorder : public LogSink, public MessageBoxSink {
public:
    MessageRecorder();
    ~MessageRecorder() override;
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    int Print(int16_t level, const std::string& text) override;
    int Show(BoxIcon icon, BoxButtons buttons, const std::string& text) override;
    void FlushAll() override { flushedAt.push_back(lines.size()); }

    void Answer(int button) { answers.push_back(button); }
    // True when some line or box text contains the fragment.
    bool Logged(const std::string& fragment) const;
    bool Boxed(const std::string& fragment) const;
    std::string AllText() const; // every line and box, one per line
    void Clear()
    {
        lines.clear();
        boxes.clear();
    }

    std::vector<LoggedLine> lines;
    std::vector<ShownBox> boxes;
    std::deque<int> answers;
    std::vector<size_t> flushedAt; // the number of lines recorded at each FlushAll

private:
    LogSink* prevLog_;
    MessageBoxSink* prevBox_;
};

} // namespace qvtest

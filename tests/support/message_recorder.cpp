/*
 * Installs itself as the log sink and message box sink, collects what is sent there, and puts the
 * earlier sinks back at the end. Recorders that overlap must end in reverse order of creation, or
 * a destroyed one would be put back as the sink.
 */
#include "tests/support/message_recorder.h"

namespace qvtest {

MessageRecorder::MessageRecorder() : prevLog_(LogView), prevBox_(CurrentMessageBoxSink())
{
    LogView = this;
    SetMessageBoxSink(this);
}

MessageRecorder::~MessageRecorder()
{
    LogView = prevLog_;
    SetMessageBoxSink(prevBox_);
}

int MessageRecorder::Print(int16_t level, const std::string& text)
{
    lines.push_back({level, text});
    return 1;
}

int MessageRecorder::Show(BoxIcon icon, BoxButtons buttons, const std::string& text)
{
    boxes.push_back({icon, buttons, text});
    // Scripted answers are used up oldest first and returned unchecked, even if the box has no
    // such button.
    if (!answers.empty()) {
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    switch (buttons) {
    case BoxButtons::YesNo:
    case BoxButtons::YesNoCancel: return IDYES;
    case BoxButtons::AbortRetryIgnore: return IDABORT;
    default: return IDOK;
    }
}

bool MessageRecorder::Logged(const std::string& fragment) const
{
    for (auto& l : lines)
        if (l.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

bool MessageRecorder::Boxed(const std::string& fragment) const
{
    for (auto& b : boxes)
        if (b.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

std::string MessageRecorder::AllText() const
{
    // Lines come first and then boxes, so the order between a line and a box is not kept.
    std::string s;
    for (auto& l : lines)
        s += "[log " + std::to_string(l.level) + "] " + l.text + "\n";
    for (auto& b : boxes)
        s += "[box] " + b.text + "\n";
    return s;
}

} // namespace qvtest

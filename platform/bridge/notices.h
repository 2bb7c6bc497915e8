// Lines the bridge layer has for the program's log: which bridge is in use, and why one
// could not be opened. The machine search takes them and logs them; a line already
// waiting is not added twice.
#pragma once
#include <string>
#include <vector>

namespace qv::bridge {

struct Notice {
    int level; // log level: 1 information, 4 error
    std::string text;
};

void PostNotice(int level, const std::string& text);
// The waiting lines, oldest first; afterwards none wait.
std::vector<Notice> TakeNotices();

} // namespace qv::bridge

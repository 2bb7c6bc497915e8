#include "platform/bridge/notices.h"

#include <algorithm>

namespace qv::bridge {
namespace {

std::vector<Notice>& Waiting()
{
    static std::vector<Notice> notices;
    return notices;
}

} // namespace

void PostNotice(int level, const std::string& text)
{
    auto& waiting = Waiting();
    const bool known = std::any_of(waiting.begin(), waiting.end(), [&](const Notice& n) { return n.text == text; });
    if (!known)
        waiting.push_back({level, text});
}

std::vector<Notice> TakeNotices()
{
    std::vector<Notice> out;
    out.swap(Waiting());
    return out;
}

} // namespace qv::bridge

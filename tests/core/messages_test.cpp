#include "core/messages.h"
#include "core/system_state.h"
#include "platform/clock.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace {

TEST(AskFlags, IconAndButtonsTable)
{
    struct Case {
        uint16_t flags;
        BoxIcon icon;
        BoxButtons buttons;
    } cases[] = {
        {0x0301, BoxIcon::Warning, BoxButtons::YesNo},
        {0x0002, BoxIcon::Information, BoxButtons::Ok},
        {0x0B03, BoxIcon::Question, BoxButtons::YesNoCancel},
        {0x0C00, BoxIcon::Error, BoxButtons::OkCancel},
        {0x7001, BoxIcon::Warning, BoxButtons::AbortRetryIgnore},
        {0x0400, BoxIcon::Error, BoxButtons::Ok}, // unlisted button bits
        {0x7300, BoxIcon::Error, BoxButtons::Ok},
        {0xFFFF, BoxIcon::Question, BoxButtons::Ok},
    };
    qvtest::MessageRecorder rec;
    for (const auto& c : cases) {
        EXPECT_EQ(AskFlagsIcon(c.flags), c.icon) << std::hex << c.flags;
        EXPECT_EQ(AskFlagsButtons(c.flags), c.buttons) << std::hex << c.flags;
        rec.Clear();
        AskUser(c.flags, "Q %d", 1);
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].icon, c.icon);
        EXPECT_EQ(rec.boxes[0].buttons, c.buttons);
        EXPECT_EQ(rec.boxes[0].text, "Q 1");
    }
    rec.Answer(IDNO);
    EXPECT_EQ(AskUser(0x0301, "x"), IDNO);
}

TEST(Messages, BoxesAndLinesAreCutToTheirBuffers)
{
    qvtest::MessageRecorder rec;
    std::string longText(600, 'x');
    EXPECT_EQ(ShowWarning("%s", longText.c_str()), IDOK);
    ShowInfo("%s", longText.c_str());
    ShowError("%s", longText.c_str());
    ASSERT_EQ(rec.boxes.size(), 3u);
    EXPECT_EQ(rec.boxes[0].icon, BoxIcon::Warning);
    EXPECT_EQ(rec.boxes[1].icon, BoxIcon::Information);
    EXPECT_EQ(rec.boxes[2].icon, BoxIcon::Error);
    EXPECT_EQ(rec.boxes[0].text.size(), 255u);
    EXPECT_EQ(LogMessage(2, "%s", longText.c_str()), 1);
    EXPECT_EQ(LogText(2, longText), 1);
    EXPECT_EQ(rec.lines[0].text.size(), 511u);
    EXPECT_EQ(rec.lines[1].text.size(), 511u);
}

TEST(Messages, NoViewDropsLines)
{
    ASSERT_EQ(LogView, nullptr);
    EXPECT_EQ(LogMessage(1, "dropped"), 0);
}

TEST(Messages, LogHex64)
{
    qvtest::MessageRecorder rec;
    LogHex64("User Break Address ", 255);
    LogHex64("User Break Address ", 0);
    LogHex64("", 0x123456789abcdef0ull);
    ASSERT_EQ(rec.lines.size(), 3u);
    EXPECT_EQ(rec.lines[0].level, 1);
    EXPECT_EQ(rec.lines[0].text, "User Break Address ffh");
    EXPECT_EQ(rec.lines[1].text, "User Break Address 0h");
    EXPECT_EQ(rec.lines[2].text, "123456789abcdef0h");
}

TEST(Messages, ElapsedTimeWrapsHoursAndTruncatesHundredths)
{
    qvtest::MessageRecorder rec;
    struct Case {
        uint32_t start;
        uint64_t elapsedMs;
        const char* text;
    } cases[] = {
        {0, 25ull * 3600000 + 3456, "01:00:03.45"},
        {1000, 59999, "00:00:59.99"},
        {0xFFFFF000u, 0x2000, "00:00:08.19"}, // across the tick-count wrap
    };
    for (const auto& c : cases) {
        qv::VirtualClock clock((uint64_t(c.start) + c.elapsedMs) * 1000, 0);
        qv::ScopedClock use(clock);
        theSystemState.startTick = c.start;
        rec.Clear();
        EXPECT_EQ(LogElapsedTime(), 1);
        EXPECT_STREQ(theSystemState.elapsedText, c.text);
        ASSERT_EQ(rec.lines.size(), 1u);
        EXPECT_EQ(rec.lines[0].level, 1);
        EXPECT_EQ(rec.lines[0].text, c.text);
    }
    theSystemState.startTick = 0;
}

TEST(Progress, ScaleNeverDividesByZero)
{
    EXPECT_FLOAT_EQ(ProgressScale(1000), 10.0f);
    EXPECT_FLOAT_EQ(ProgressScale(50), 0.5f);
    EXPECT_FLOAT_EQ(ProgressScale(0), 1.0f);
    EXPECT_FLOAT_EQ(ProgressScale(-5), 1.0f);
    EXPECT_EQ(ProgressPercent(500, ProgressScale(1000)), 50);
    EXPECT_EQ(ProgressPercent(5000, ProgressScale(1000)), 100);
    EXPECT_EQ(ProgressPercent(3, ProgressScale(0)), 3);
    EXPECT_EQ(ProgressPercent(3, 0.0f), 3);
    EXPECT_EQ(ProgressPercent(-3, 1.0f), 0);
}

struct RecordingProgress : ProgressSink {
    std::string caption;
    // Starts at -1 so that a delivered total of 0 can be told from no call.
    int64_t total = -1;
    void ShowProgressMessage(const std::string& c, uint16_t) override { caption = c; }
    void SetProgressTotal(int64_t t, int) override { total = t; }
};

TEST(Progress, EntryPointsReachTheSinkOnlyWhenInstalled)
{
    ShowProgressMessage("Program", 8); // no sink: nothing happens
    SetProgressTotal(0, 1);
    RecordingProgress sink;
    SetProgressSink(&sink);
    ShowProgressMessage("Program", 8);
    SetProgressTotal(0, 1);
    SetProgressSink(nullptr);
    EXPECT_EQ(sink.caption, "Program");
    EXPECT_EQ(sink.total, 0);
}

// Window work clobbers errno (Qt's event loop leaves EAGAIN behind); the log and progress
// calls keep it, so a failed write still has its own reason when the writer's caller asks.
struct ClobberingSinks : ProgressSink, LogSink {
    void ShowProgressMessage(const std::string&, uint16_t) override { errno = EAGAIN; }
    void SetProgressTotal(int64_t, int) override { errno = EAGAIN; }
    void CloseProgress() override { errno = EAGAIN; }
    void AdvanceProgress(int64_t) override { errno = EAGAIN; }
    int Print(int16_t, const std::string&) override { return errno = EAGAIN, 1; }
};

TEST(Progress, LogAndProgressCallsLeaveErrnoAsTheyFoundIt)
{
    ClobberingSinks sinks;
    SetProgressSink(&sinks);
    LogSink* previousLog = LogView;
    LogView = &sinks;
    const struct {
        const char* name;
        std::function<void()> call;
    } calls[] = {
        {"ShowProgressMessage", [] { ShowProgressMessage("Writing", 0); }},
        {"SetProgressTotal", [] { SetProgressTotal(100, 1); }},
        {"AdvanceProgress", [] { AdvanceProgress(1); }},
        {"ProgressStep", [] { ProgressStep(1); }},
        {"CloseProgressMessage", [] { CloseProgressMessage(); }},
        {"LogMessage", [] { LogMessage(LOG_Error, "File write error !"); }},
        {"LogText", [] { LogText(LOG_Error, "File write error !"); }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        errno = EFBIG;
        c.call();
        EXPECT_EQ(errno, EFBIG);
    }
    LogView = previousLog;
    SetProgressSink(nullptr);
}

} // namespace

/*
 * Formats messages and hands them to whichever log, box and progress sinks are installed. Log
 * calls end in LogView->Print, and the box calls share one macro that formats and passes the text
 * to Box. The progress calls forward to progressSink, while progressCancelled remembers a stop
 * request after its dialog has closed. A long job opens the dialog, sets the total, calls
 * ProgressStep until it returns 0 or the work is done, then closes it.
 */
#include "core/messages.h"

#include "core/system_state.h"
#include "platform/clock.h"
#include "platform/events.h"

#include <cerrno>
#include <cstdio>

LogSink* LogView = nullptr;

namespace {

// Keeps errno across window work (painting, event pumping), so that a writer's failed
// call still tells its reason to whoever looks after the log line or the progress step.
class ErrnoKept {
public:
    // Declared first in a function, it is destroyed last, so errno is put back after the sink call
    // in the return statement has run.
    ErrnoKept() : saved_(errno) {}
    ~ErrnoKept() { errno = saved_; }
    ErrnoKept(const ErrnoKept&) = delete;
    ErrnoKept& operator=(const ErrnoKept&) = delete;

private:
    int saved_;
};

MessageBoxSink* boxSink = nullptr;
ProgressSink* progressSink = nullptr;
int progressCancelled = 0;

std::string FormatV(size_t cap, const char* format, va_list args)
{
    char buf[512];
    if (cap > sizeof buf)
        cap = sizeof buf;
    // Longer text is cut to cap - 1 characters: 511 for log lines, 255 for boxes. A formatting
    // error gives an empty string.
    int n = std::vsnprintf(buf, cap, format, args);
    if (n < 0)
        buf[0] = 0;
    return std::string(buf);
}

// The answer when no window can ask. Yes/No questions are taken as Yes, so callers go ahead;
// Abort/Retry/Ignore gives Abort.
int DefaultButton(BoxButtons b)
{
    switch (b) {
    case BoxButtons::YesNo:
    case BoxButtons::YesNoCancel: return IDYES;
    case BoxButtons::AbortRetryIgnore: return IDABORT;
    default: return IDOK;
    }
}

int Box(BoxIcon icon, BoxButtons buttons, const std::string& text)
{
    if (boxSink)
        return boxSink->Show(icon, buttons, text);
    std::fprintf(stderr, "Quorvex-R720: %s\n", text.c_str());
    return DefaultButton(buttons);
}

} // namespace

BoxIcon AskFlagsIcon(uint16_t flags)
{
    switch (flags & 3) {
    case 0: return BoxIcon::Error;
    case 1: return BoxIcon::Warning;
    case 2: return BoxIcon::Information;
    default: return BoxIcon::Question;
    }
}

BoxButtons AskFlagsButtons(uint16_t flags)
{
    // Clears the icon bits before comparing: 0x0301 is AskYesNo with the warning icon. An unlisted
    // pattern gets a plain Ok box.
    switch (flags & ~uint16_t(3)) {
    case AskYesNo: return BoxButtons::YesNo;
    case AskYesNoCancel: return BoxButtons::YesNoCancel;
    case AskOkCancel: return BoxButtons::OkCancel;
    case AskAbortRetryIgnore: return BoxButtons::AbortRetryIgnore;
    default: return BoxButtons::Ok;
    }
}

void SetMessageBoxSink(MessageBoxSink* sink) { boxSink = sink; }
MessageBoxSink* CurrentMessageBoxSink() { return boxSink; }
void SetProgressSink(ProgressSink* sink) { progressSink = sink; }
ProgressSink* CurrentProgressSink() { return progressSink; }

int LogMessageV(int16_t level, const char* format, va_list args)
{
    ErrnoKept kept;
    if (!LogView)
        return 0;
    return LogView->Print(level, FormatV(512, format, args));
}

int LogMessage(int16_t level, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    int r = LogMessageV(level, format, ap);
    va_end(ap);
    return r;
}

int LogText(int16_t level, const std::string& text)
{
    ErrnoKept kept;
    if (!LogView)
        return 0;
    // Cut to the same 511 characters that FormatV leaves, the limit LogSink::Print is promised.
    return LogView->Print(level, text.size() > 511 ? text.substr(0, 511) : text);
}

std::string FileReasonLine(const std::string& path, const std::string& reason) { return path + " : " + reason; }

int LogHex64(const char* label, uint64_t value)
{
    return LogMessage(LOG_Info, "%s%llxh", label, static_cast<unsigned long long>(value));
}

int LogElapsedTime()
{
    // Unsigned subtraction gives the right span even if the tick count wrapped once since
    // startTick.
    uint32_t e = GetTickCount() - theSystemState.startTick;
    // 3723450 ms becomes "01:02:03.45". Hours restart at 00 after 24.
    std::snprintf(theSystemState.elapsedText, sizeof theSystemState.elapsedText, "%02u:%02u:%02u.%02u",
                  (e / 3600000u) % 24u, (e / 60000u) % 60u, (e / 1000u) % 60u, (e / 10u) % 100u);
    return LogText(LOG_Info, theSystemState.elapsedText);
}

// va_start names `format`, so the macro fits only functions whose last named parameter has that
// name.
#define QV_BOX_BODY(icon, buttons)                                                                                     \
    va_list ap;                                                                                                        \
    va_start(ap, format);                                                                                              \
    std::string text = FormatV(256, format, ap);                                                                       \
    va_end(ap);                                                                                                        \
    return Box(icon, buttons, text)

int ShowWarning(const char* format, ...) { QV_BOX_BODY(BoxIcon::Warning, BoxButtons::Ok); }
int ShowInfo(const char* format, ...) { QV_BOX_BODY(BoxIcon::Information, BoxButtons::Ok); }
int ShowError(const char* format, ...) { QV_BOX_BODY(BoxIcon::Error, BoxButtons::Ok); }
int AskUser(uint16_t flags, const char* format, ...) { QV_BOX_BODY(AskFlagsIcon(flags), AskFlagsButtons(flags)); }

void ShowProgressMessage(const char* caption, uint16_t socketPins)
{
    ErrnoKept kept;
    progressCancelled = 0;
    if (progressSink)
        progressSink->ShowProgressMessage(caption ? caption : "", socketPins);
}

float ProgressScale(int64_t total)
{
    // A total of 250 gives 2.5 units per percent, so position 100 is 40 %.
    double scale = static_cast<double>(total) / 100.0;
    return scale > 0 ? static_cast<float>(scale) : 1.0f;
}

int ProgressPercent(int64_t position, float scale)
{
    if (!(scale > 0))
        scale = 1.0f;
    double p = static_cast<double>(position) / scale;
    // Written as a negated test so that NaN ends here too, along with zero and negative positions.
    if (!(p > 0))
        return 0;
    // Compared before the cast, because converting a double too large for int is undefined.
    return p >= 100 ? 100 : static_cast<int>(p);
}

void SetProgressTotal(int64_t total, int step)
{
    ErrnoKept kept;
    if (progressSink)
        progressSink->SetProgressTotal(total, step);
}

void CloseProgressMessage()
{
    ErrnoKept kept;
    // Read before CloseProgress, which takes the dialog's request with it.
    if (ProgressAbortRequested())
        progressCancelled = 1;
    if (progressSink)
        progressSink->CloseProgress();
}

int ProgressWasCancelled() { return progressCancelled || ProgressAbortRequested(); }

void ForgetProgressCancel() { progressCancelled = 0; }

void AdvanceProgress(int64_t n)
{
    ErrnoKept kept;
    if (progressSink)
        progressSink->AdvanceProgress(n);
}

int ProgressShowsSocket() { return progressSink ? progressSink->ProgressShowsSocket() : 0; }

int ProgressAbortRequested() { return progressSink ? progressSink->AbortRequested() : 0; }

void RequestProgressAbort()
{
    if (progressSink)
        progressSink->RequestAbort();
}

int ProgressStep(int64_t n)
{
    ErrnoKept kept;
    AdvanceProgress(n);
    qv::EventPump& pump = qv::CurrentEventPump();
    // Escape is polled only while a socket dialog is open.
    if (ProgressShowsSocket() && pump.EscapePressed())
        RequestProgressAbort();
    pump.PumpOne();
    // Checked after pumping, so a Cancel click handled by this very step already stops the job.
    return ProgressAbortRequested() ? 0 : 1;
}

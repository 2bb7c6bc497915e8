// Message output shared by every subsystem: log lines, message boxes and the entry points
// of the shared progress dialog. The windows plug in through the sinks below; while none is
// installed, log lines are dropped (LogMessage returns 0), boxes answer their default
// button, and the progress calls do nothing.
#pragma once
#include "core/log_level.h"

#include <cstdarg>
#include <cstdint>
#include <string>

// Where log lines go: the message log pane (CMsgLog) or a test recorder.
class LogSink {
public:
    virtual ~LogSink() = default;
    // Appends one already formatted line (at most 511 characters); returns 1.
    virtual int Print(int16_t level, const std::string& text) = 0;
    // Empties the pane's lines; lines already written to the log file stay there.
    virtual void FlushAll() {}
};

// Null until the main frame has created its panes, and again after it is destroyed.
extern LogSink* LogView;

// AskFlags: bits 0-1 pick the icon, the rest the buttons.
enum AskIcon : uint16_t { AskIconError = 0, AskIconWarning = 1, AskIconInfo = 2, AskIconQuestion = 3 };
enum AskButtons : uint16_t {
    AskYesNo = 0x0300,
    AskYesNoCancel = 0x0B00,
    AskOkCancel = 0x0C00,
    AskAbortRetryIgnore = 0x7000,
};
// Buttons pressed.
enum AskResult : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

enum class BoxIcon { Error, Warning, Information, Question };
enum class BoxButtons { Ok, YesNo, YesNoCancel, OkCancel, AbortRetryIgnore };

// Icon and buttons chosen by AskFlags.
BoxIcon AskFlagsIcon(uint16_t flags);
BoxButtons AskFlagsButtons(uint16_t flags);

// Shows message boxes captioned "Quorvex-R720"; returns the button pressed.
class MessageBoxSink {
public:
    virtual ~MessageBoxSink() = default;
    virtual int Show(BoxIcon icon, BoxButtons buttons, const std::string& text) = 0;
};
void SetMessageBoxSink(MessageBoxSink* sink); // nullptr: no window, default buttons
MessageBoxSink* CurrentMessageBoxSink();

// The shared progress dialog's entry points.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void ShowProgressMessage(const std::string& caption, uint16_t socketPins) = 0;
    // Sets the step, the scale ProgressScale(total), the bar range 0..100 and shows 0 %.
    virtual void SetProgressTotal(int64_t total, int step) = 0;
    // Destroys the open dialog at the end of the operation that opened it.
    virtual void CloseProgress() {}
    // Moves the bar on by n units from the dialog's position.
    virtual void AdvanceProgress(int64_t n) { (void)n; }
    // 1 while a dialog is open that shows a socket (Escape may stop its operation).
    virtual int ProgressShowsSocket() { return 0; }
    // The open dialog's stop request: set by its Cancel button, Escape or RequestAbort.
    virtual int AbortRequested() { return 0; }
    virtual void RequestAbort() {}
};
void SetProgressSink(ProgressSink* sink); // nullptr: the calls do nothing
ProgressSink* CurrentProgressSink();

// The progress bar runs 0..100; its scale is total / 100 units per percent. A total of 0
// or below gives the scale 1, so a percentage never divides by zero.
float ProgressScale(int64_t total);
// Percentage of a position on that scale, held to 0..100.
int ProgressPercent(int64_t position, float scale);

int LogMessage(int16_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
int LogMessageV(int16_t level, const char* format, va_list args);
// Logs a text as it is, never as a format.
int LogText(int16_t level, const std::string& text);
// The line that follows a file message: the file and the reason ("<path> : <reason>").
std::string FileReasonLine(const std::string& path, const std::string& reason);
int LogHex64(const char* label, uint64_t value);
int LogElapsedTime();

int ShowWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ShowInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ShowError(const char* format, ...) __attribute__((format(printf, 1, 2)));
int AskUser(uint16_t flags, const char* format, ...) __attribute__((format(printf, 2, 3)));

void ShowProgressMessage(const char* caption, uint16_t socketPins);
void SetProgressTotal(int64_t total, int step);
void CloseProgressMessage();
void AdvanceProgress(int64_t n);
int ProgressShowsSocket();
int ProgressAbortRequested();
void RequestProgressAbort();
// 1 when a stop was asked for in the progress dialog opened last, also once it is closed
// (closing takes the request with it); 0 again when the next one opens.
int ProgressWasCancelled();
// Forgets a stop asked for in a progress dialog closed before, so that ProgressWasCancelled
// tells only about the dialogs of the call that follows (which may fail before opening one).
void ForgetProgressCancel();
// The end of one step of a long job under the progress dialog: advances the bar by n,
// lets Escape stop a socket dialog's run, pumps one window event. 1 while the job may go
// on, 0 once a stop was asked for (Cancel, Escape or RequestProgressAbort).
int ProgressStep(int64_t n);

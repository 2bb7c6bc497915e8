// The message log pane: the newest lines of the log in a fixed-pitch font, the newest
// marked ">>", every level but 1 bold and coloured. It repaints at every line, so lines
// show during long operations that pump no messages.
#pragma once
#include "core/log_book.h"
#include "core/messages.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QSize>

class CMsgLog : public QAbstractScrollArea, public LogSink {
    Q_OBJECT
public:
    explicit CMsgLog(QWidget* parent = nullptr);
    ~CMsgLog() override;

    int Print(int16_t level, const std::string& text) override;
    void FlushAll() override { book_.FlushAll(); }
    int SwitchLogFile(const std::string& baseName) { return book_.SwitchLogFile(baseName); }
    void WriteSummary() { book_.WriteSummary(); }

    const MsgLogBook& Book() const { return book_; }
    MsgLogBook& Book() { return book_; }
    const QFont& NormalFont() const { return normalFont_; }
    const QFont& BoldFont() const { return boldFont_; }
    QSize CharSize() const { return charSize_; }
    QSize TotalSize() const { return totalSize_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollBars();
    void KeepNewestInSight();

    MsgLogBook book_;
    QFont normalFont_;
    QFont boldFont_;
    QSize charSize_;
    QSize totalSize_;
};

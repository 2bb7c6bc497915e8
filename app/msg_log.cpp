#include "app/msg_log.h"

#include "core/system_state.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

QFont LogFont()
{
    QFont font("Courier New", 10);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    if (QFontInfo(font).family() != "Courier New") {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(10);
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
    }
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

CMsgLog::CMsgLog(QWidget* parent) : QAbstractScrollArea(parent), book_(theSystemState.dataDir)
{
    normalFont_ = LogFont();
    boldFont_ = normalFont_;
    boldFont_.setWeight(QFont::Bold);
    QFontMetrics fm(boldFont_);
    charSize_ = QSize(std::max(1, fm.averageCharWidth()), std::max(1, fm.lineSpacing()));
    totalSize_ = QSize(196 * charSize_.width(), 100 * charSize_.height());
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(true);
    UpdateScrollBars();
}

CMsgLog::~CMsgLog()
{
    if (LogView == this)
        LogView = nullptr;
}

int CMsgLog::Print(int16_t level, const std::string& text)
{
    book_.Print(level, text);
    KeepNewestInSight();
    viewport()->repaint();
    return 1;
}

void CMsgLog::KeepNewestInSight()
{
    int h = viewport()->height();
    int p = verticalScrollBar()->value();
    int t = charSize_.height() * static_cast<int>(book_.Lines().size());
    if (p + h < t || t < p) {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(std::max(0, t - h)); // the bar clamps to its range
    }
}

void CMsgLog::UpdateScrollBars()
{
    QSize client = viewport()->size();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setRange(0, std::max(0, totalSize_.width() - client.width()));
    h->setPageStep(std::max(1, client.width()));
    h->setSingleStep(charSize_.width());
    v->setRange(0, std::max(0, totalSize_.height() - client.height()));
    v->setPageStep(std::max(1, client.height() - charSize_.height()));
    v->setSingleStep(charSize_.height());
}

void CMsgLog::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

// paintEvent works out each position from the bars, so the deltas are not needed.
void CMsgLog::scrollContentsBy(int, int) { viewport()->update(); }

void CMsgLog::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const auto& lines = book_.Lines();
    int lineHeight = charSize_.height();
    int x = -horizontalScrollBar()->value();
    int top = -verticalScrollBar()->value();
    int ascent = QFontMetrics(boldFont_).ascent();
    for (size_t i = 0; i < lines.size(); ++i) {
        int y = top + static_cast<int>(i) * lineHeight;
        if (y + lineHeight < 0)
            continue;
        if (y > viewport()->height())
            break;
        LogLineStyle style = LogLevelStyle(lines[i].level);
        painter.setFont(style.bold ? boldFont_ : normalFont_);
        painter.setPen(QColor(style.red, style.green, style.blue));
        QString text =
            QString::fromLatin1(LogLinePrefix(i, lines.size())) + QString::fromLocal8Bit(lines[i].text.c_str());
        painter.drawText(x, y + ascent, text);
    }
}

void CMsgLog::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    bool taller = totalSize_.height() > viewport()->height();
    switch (event->key()) {
    case Qt::Key_PageUp:
        if (taller)
            v->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        if (taller)
            v->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case Qt::Key_Home: h->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case Qt::Key_End: h->triggerAction(QAbstractSlider::SliderToMaximum); break;
    case Qt::Key_Left: h->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Right: h->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_Up: v->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Down: v->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

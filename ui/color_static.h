// CColorStatic: a static text with its own text colour, background colour and brush.
// Users write the colours directly and call update(); a new background colour also
// needs a new brush (SetBackColour does both).
#pragma once
#include <QBrush>
#include <QColor>
#include <QLabel>

class CColorStatic : public QLabel {
    Q_OBJECT
public:
    explicit CColorStatic(QWidget* parent = nullptr);
    void SetBackColour(const QColor& colour);

    QColor textColour;
    QColor backColour;
    QBrush backBrush;

protected:
    void paintEvent(QPaintEvent* event) override;
};

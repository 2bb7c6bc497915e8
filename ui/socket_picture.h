// CSocketBmp: the socket picture of the progress and insertion dialogs, a drawn socket
// with two columns of 24 pin markers (bit 23 at the top) coloured by two masks.
#pragma once
#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <cstdint>

// Both masks of a socket with that many pins in use: the low socketPins / 2 bits, at most
// the 24 markers of a column.
uint32_t SocketPinMask(int socketPins);

class CSocketBmp : public QWidget {
    Q_OBJECT
public:
    explicit CSocketBmp(QWidget* parent = nullptr);

    // Pins in use in `on`, the others in `off` (no second layer).
    void SetColours(const QColor& on, const QColor& off);
    // The disabled look: grey markers over a white second layer.
    void SetGreyEtched();

    // Colour of the marker of `bit` in a column (for the second layer when `etchLayer`).
    QColor MarkerColour(bool leftColumn, int bit, bool etchLayer = false) const;

    uint32_t rightMask = 0xFFFFFF;
    uint32_t leftMask = 0xFFFFFF;
    int redraw = 1;
    int etched = 0;
    QColor offColour = Qt::white;
    QColor onColour = Qt::white;
    QColor etchOffColour = Qt::white;
    QColor etchOnColour = Qt::white;
    QPixmap bitmap;
    QSize bitmapSize;
    QPoint origin;

    QSize sizeHint() const override { return bitmapSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

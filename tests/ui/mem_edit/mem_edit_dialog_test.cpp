// The buffer editor offscreen: its panes' colours, each button over a small buffer, the
// sub-dialogs' checks with their texts, the range fields and the scroll bar.
#include "ui/mem_edit_dialog.h"

#include "tests/ui/dialogs/dialog_test_support.h"
#include "ui/mem_edit_panes.h"
#include "ui/mem_edit_search_dialog.h"
#include "ui/mem_edit_subdialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

using dlgtest::Child;

namespace {

// The last address is 0x3FFFF (262143), the upper limit quoted in the range messages below.
constexpr uint64_t kSize = 0x40000;

// The factor 7 is odd, so 256 successive addresses give 256 different bytes before the pattern
// repeats. Neighbours differ by 7: address 0x1F holds DA and 0x20 holds E1.
uint8_t Content(uint64_t a) { return static_cast<uint8_t>(a * 7 + 1); }

// sendEvent delivers the key before it returns, so a test can check the result on its next line
// without running the event loop.
void Press(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &event);
}

// The key code is 0, so a pane has to take the character from the event's text.
void Type(QWidget* w, const QString& text)
{
    for (QChar c : text)
        Press(w, 0, QString(c));
}

// Runs `act` on the modal dialog of type D that the next command opens.
template <class D>
void OnModal(std::function<void(D&)> act)
{
    // The timer can't fire until an event loop runs, and that is the loop of the modal dialog
    // opened by the next click. OnModal must therefore come before the click, and `act` must end
    // the dialog or the click won't return. The lambda holds its own copy of `act` because OnModal
    // has returned by then.
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        act(*d);
    });
}

void SetField(QWidget& w, int id, const char* text)
{
    if (auto* edit = Child<QLineEdit>(w, id))
        edit->setText(QString::fromLatin1(text));
}

class MemEditTest : public dlgtest::DialogTest {
protected:
    void SetUp() override
    {
        dlgtest::DialogTest::SetUp();
        // mkdtemp replaces the X characters in place, so the template must be a writable array.
        char tmpl[] = "/tmp/qvmemedit.XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        std::snprintf(theSystemState.dataDir, sizeof theSystemState.dataDir, "%s/", dir_.c_str());
        // Set before the buffer is built, since it is a default for new buffers. It is static and
        // outlives the fixture, which is why TearDown sets it to 0.
        TBuffer::SetDefaultSegmentSize(0x10000);
        buffer = std::make_unique<TBuffer>(kSize, "edit");
        std::vector<uint8_t> bytes(kSize);
        for (uint64_t a = 0; a < kSize; ++a)
            bytes[a] = Content(a);
        buffer->Write(bytes.data(), 0, kSize);
        buffer->range = &range;
    }
    void TearDown() override
    {
        // The dialog holds a raw pointer to the buffer, so it has to go first.
        dialog.reset();
        buffer.reset();
        TBuffer::SetDefaultSegmentSize(0);
        std::filesystem::remove_all(dir_);
        dlgtest::DialogTest::TearDown();
    }

    CMemEditDialog& Open(uint64_t size = kSize)
    {
        dialog = std::make_unique<CMemEditDialog>(&page, buffer.get(), 1, &range, nullptr, size);
        dialog->show();
        dialog->activateWindow();
        QApplication::processEvents();
        return *dialog;
    }
    void Click(int id) { Child<QPushButton>(*dialog, id)->click(); }
    uint8_t Byte(uint64_t a)
    {
        uint8_t b = 0;
        buffer->Read(&b, a, 1);
        return b;
    }
    QString Caption() { return Child<QGroupBox>(*dialog, 1310)->title(); }
    // The colour at the top left of a cell (clear of the glyphs), and whether some pixel
    // of the cell comes near `colour` (glyph edges are smoothed).
    static QColor CellColour(CEditRect& pane, int column, int row)
    {
        const QImage image = Render(pane);
        return image.pixelColor(pane.leftMargin + column * pane.cellWidth + 1,
                                pane.topMargin + row * pane.cellHeight + 1);
    }
    static bool Near(const QColor& a, const QColor& b)
    {
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24
               && std::abs(a.blue() - b.blue()) < 24;
    }
    static bool CellHas(CEditRect& pane, int column, int row, const QColor& colour)
    {
        const QImage image = Render(pane);
        for (int y = 0; y < pane.cellHeight; ++y)
            for (int x = 0; x < pane.cellWidth; ++x)
                if (Near(image.pixelColor(pane.leftMargin + column * pane.cellWidth + x,
                                          pane.topMargin + row * pane.cellHeight + y),
                         colour))
                    return true;
        return false;
    }

    std::unique_ptr<TBuffer> buffer;
    // Options start at 2, with the lowest bit clear, so the OK test can see that bit being set
    // while the other is kept.
    ChecksumRange range{0, kSize - 1, 2};
    uint64_t page = 0;
    std::unique_ptr<CMemEditDialog> dialog;
    dlgtest::Boxes boxes;

private:
    std::string dir_;
};

const QColor kBlack(0, 0, 0), kGrey(192, 192, 192), kYellow(255, 255, 0), kWhite(255, 255, 255), kGreen(0, 255, 0);

} // namespace

TEST_F(MemEditTest, PanesShowTheCursorRowChangesAndHits)
{
    // A page that doesn't start at 0 keeps offsets and addresses apart: data.page[0x10] belongs to
    // buffer address 0x110.
    page = 0x100;
    CMemEditDialog& d = Open();
    CMemEditHexData& hex = *d.hexPane;
    hex.setFocus();
    ASSERT_TRUE(hex.hasFocus());
    // The separator cell after byte 1: row 0 is the cursor row.
    EXPECT_EQ(CellColour(hex, 5, 0), kBlack);
    // Each byte takes three columns, two digits and a separator. Byte 1 has its digits in columns
    // 3 and 4, so column 5 is background only.
    EXPECT_EQ(CellColour(hex, 5, 1), kGrey);
    EXPECT_TRUE(CellHas(hex, 3, 0, kYellow));
    d.textPane->setFocus();
    // The cursor row is marked only in the pane that has the focus.
    EXPECT_EQ(CellColour(hex, 5, 0), kGrey);

    // A typed byte is bold white until the page is committed.
    hex.setFocus();
    // One row down is 16 bytes, so the cursor goes from offset 0 to 0x10, the first cell of row 1.
    Press(&hex, Qt::Key_Down);
    Type(&hex, QStringLiteral("A5"));
    EXPECT_EQ(d.data.page[0x10], 0xA5);
    EXPECT_TRUE(CellHas(hex, 0, 1, kWhite));
    // Column 6 of the same row is byte 0x12, which wasn't typed, so the mark belongs to single
    // bytes and not to the row.
    EXPECT_FALSE(CellHas(hex, 6, 1, kWhite));
    Click(1137); // ChkSum commits
    EXPECT_EQ(Byte(0x110), 0xA5);
    EXPECT_FALSE(CellHas(hex, 0, 1, kWhite));

    // A search hit is green, and the cursor row is not shown while it is. The contents
    // repeat every 256 bytes: the next hit from the cursor (0x111) is at 0x134.
    d.searchSettings.length = 2;
    // The pattern is 6D 74, taken from 0x234. Because the contents repeat, the same pair stands at
    // 0x134, which the search reaches first.
    d.searchSettings.pattern[0] = Content(0x234);
    d.searchSettings.pattern[1] = Content(0x235);
    Click(1134);
    ASSERT_TRUE(boxes.shown.empty());
    EXPECT_EQ(page + static_cast<uint64_t>(d.data.highlightStart), 0x134u);
    const int hs = d.data.highlightStart;
    // highlightStart counts from the page start. With the page at 0x100 it is 0x34 (52): 52 % 16 =
    // 4 gives column 12, and 52 / 16 gives row 3.
    EXPECT_EQ(CellColour(hex, (hs % 16) * 3, hs / 16), kGreen);
    // The next key ends it.
    hex.setFocus();
    Press(&hex, Qt::Key_Left);
    EXPECT_EQ(d.data.highlight, 0);
    EXPECT_NE(CellColour(hex, (hs % 16) * 3, hs / 16), kGreen);

    // The text pane stores Latin-1 characters only; the address pane follows the cursor.
    d.textPane->setFocus();
    const int cursor = d.data.cursor;
    // The text is U+00E9 followed by U+263A. The first fits in a byte and is stored as E9; the
    // second doesn't fit and must neither change the page nor move the cursor, so the cursor
    // advances by one in all.
    Type(d.textPane, QString::fromUtf8("\xC3\xA9\xE2\x98\xBA"));
    EXPECT_EQ(d.data.page[cursor], 0xE9);
    EXPECT_EQ(d.data.cursor, cursor + 1);
    EXPECT_EQ(CellColour(*d.addressPane, 0, cursor / 16), kGrey);
    d.addressPane->setFocus();
    EXPECT_EQ(CellColour(*d.addressPane, 0, cursor / 16), kBlack);
}

TEST_F(MemEditTest, FillChecksumAndRadix)
{
    CMemEditDialog& d = Open();
    OnModal<CMemEditFill>([](CMemEditFill& f) {
        EXPECT_EQ(Child<QLineEdit>(f, 1141)->text(), QStringLiteral("3FFFF"));
        EXPECT_EQ(Child<QLineEdit>(f, 1140)->text(), QStringLiteral("FF")); // blank is all ones
        // The ends are given in reverse, from 1F to 10, to show that the dialog sorts them before
        // filling.
        SetField(f, 1142, "1F");
        SetField(f, 1141, "10");
        SetField(f, 1140, "55");
        f.accept();
    });
    Click(1131);
    // The loop takes in one address on either side of the range, so a fill that is one byte too
    // long or too short fails here.
    for (uint64_t a = 0xF; a <= 0x20; ++a)
        EXPECT_EQ(Byte(a), a >= 0x10 && a <= 0x1F ? 0x55 : Content(a)) << a;
    EXPECT_EQ(d.fillSettings.from, 0x10u); // put in order
    EXPECT_EQ(d.data.page[0x10], 0x55);    // the page is read again

    SetField(d, 1205, "10");
    SetField(d, 1206, "1F");
    Click(1137);
    EXPECT_EQ(range.from, 0x10u);
    // Sixteen bytes of 55 add up to 0x550, which is 1360 in the decimal caption below.
    EXPECT_EQ(Caption(), QStringLiteral("ChkSum-H (00000550)"));
    Click(1130);
    EXPECT_EQ(Caption(), QStringLiteral("ChkSum-D (0000001360)"));
    EXPECT_EQ(Child<QLabel>(d, 1305)->text(), QStringLiteral("Address-D"));
    EXPECT_EQ(Child<QLabel>(d, 1307)->text(), QStringLiteral("CurAddr-D"));
    EXPECT_EQ(Child<QLineEdit>(d, 1206)->text(), QStringLiteral("31"));
    // A value typed in radix 10 is read before the switch back to 16.
    SetField(d, 1205, "32");
    Click(1130);
    EXPECT_EQ(range.from, 32u);
    EXPECT_EQ(Child<QLineEdit>(d, 1205)->text(), QStringLiteral("20"));
    // From is now 32 and To is still 31. The checksum covers both addresses in spite of the
    // reversed order: 0x55 + 0xE1 = 0x136.
    EXPECT_EQ(Caption(), QStringLiteral("ChkSum-H (00000136)")); // 55 at 1F, E1 at 20
    // Back to radix 10, because the next fields are typed in decimal.
    Click(1130);

    // From 0 to the last address: the buffer checksum, as the device view shows it.
    SetField(d, 1205, "0");
    SetField(d, 1206, "262143");
    Click(1137);
    char whole[32];
    // The expected value comes from the buffer's own Checksum(), so the two ways of computing it
    // must agree over the whole range.
    std::snprintf(whole, sizeof whole, "ChkSum-D (%010u)", buffer->Checksum());
    EXPECT_EQ(Caption(), QString::fromLatin1(whole));
}

TEST_F(MemEditTest, CopySwapUndoAndSearch)
{
    CMemEditDialog& d = Open();
    OnModal<CMemEditCopy>([](CMemEditCopy& c) {
        // Source 100 to 1FF and destination 180 to 27F overlap. A plain forward byte copy would
        // overwrite 180 to 1FF before reading it, and 27F would then get the byte from 17F instead
        // of the one from 1FF.
        SetField(c, 1144, "100");
        SetField(c, 1145, "1FF");
        SetField(c, 1146, "180");
        c.accept();
    });
    Click(1132);
    // The bytes just outside the destination, its two ends, and 1FF, the last address that is both
    // source and destination.
    for (uint64_t a : {0x17Fu, 0x180u, 0x1FFu, 0x27Fu, 0x280u})
        EXPECT_EQ(Byte(a), a >= 0x180 && a < 0x280 ? Content(a - 0x80) : Content(a)) << a;

    // Written straight to the buffer, past the dialog's page copy. The swap must work on these
    // bytes and then reload the page, or data.page[0] would not be 4.
    const uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    buffer->Write(eight, 0, 8);
    OnModal<CMemEditSwap>([](CMemEditSwap& s) {
        // Width 4 over addresses 0 to 7 makes two groups, and the bytes of each group are
        // reversed.
        SetField(s, 1148, "4");
        SetField(s, 1149, "0");
        SetField(s, 1151, "7");
        s.accept();
    });
    Click(1135);
    const uint8_t swapped[8] = {4, 3, 2, 1, 8, 7, 6, 5};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Byte(i), swapped[i]) << i;
    EXPECT_EQ(d.data.page[0], 4);

    // Undo takes back the page's uncommitted edit.
    d.hexPane->setFocus();
    Type(d.hexPane, QStringLiteral("EE"));
    EXPECT_EQ(d.data.page[0], 0xEE);
    Click(1136);
    EXPECT_EQ(d.data.page[0], 4);
    EXPECT_EQ(Byte(0), 4);

    // Search: the pattern typed in the hex pane, backward from the cursor.
    d.data.GoTo(0x3000);
    OnModal<CMemEditSrh>([](CMemEditSrh& s) {
        // After the swap 08 07 stands at address 4 and nowhere else: in the filled contents each
        // byte is 7 more than the one before, so 08 is followed by 0F.
        Type(s.hexPane, QStringLiteral("0807"));
        Child<QRadioButton>(s, 1154)->setChecked(true);
        s.accept();
    });
    Click(1133);
    ASSERT_TRUE(boxes.shown.empty());
    EXPECT_EQ(d.searchSettings.forward, 0);
    EXPECT_EQ(d.searchSettings.length, 2);
    EXPECT_EQ(page + static_cast<uint64_t>(d.data.highlightStart), 4u);
    // Repeats the search with the stored settings. It has to continue before the hit at 4 instead
    // of finding it again, and nothing is left there.
    Click(1134);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, ExchangeBox::Plain);
    EXPECT_EQ(boxes.shown[0].second, "Search pattern not found !");
}

TEST_F(MemEditTest, OkKeepsTheSyncBitAndEscapeCommitsThePage)
{
    {
        CMemEditDialog& d = Open();
        Child<QCheckBox>(d, 1311)->setChecked(true);
        d.hexPane->setFocus();
        Type(d.hexPane, QStringLiteral("12"));
        d.reject();
        dialog.reset();
    }
    // Leaving through reject() drops the ticked box but still writes the typed byte to the buffer.
    EXPECT_EQ(range.options, 2u);
    EXPECT_EQ(Byte(0), 0x12);
    {
        CMemEditDialog& d = Open();
        EXPECT_TRUE(Child<QCheckBox>(d, 1311)->isEnabled());
        Child<QCheckBox>(d, 1311)->setChecked(true);
        Click(1);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        dialog.reset();
    }
    // OK sets the lowest bit and keeps the one already there: 2 | 1 = 3.
    EXPECT_EQ(range.options, 3u);
    // Without the bit of value 2 the check box is disabled, whatever the lowest bit says.
    range.options = 1;
    EXPECT_FALSE(Child<QCheckBox>(Open(), 1311)->isEnabled());
}

TEST_F(MemEditTest, SubDialogChecks)
{
    struct Case {
        const char* name;
        char dialog; // 'F'ill, 'C'opy, 'S'wap
        int radix;
        int field;
        const char* text;
        ExchangeBox kind;
        const char* box; // nullptr: accepted
    };
    const char* range64 = "Value must be in the range 0h(0) to  3FFFFh(262143).";
    // The cases sit on the limits: 256 is refused and 255 accepted as a fill code, 0x401 refused
    // and 1024 accepted as a width. The radix decides which characters count, so "FF" is invalid
    // in radix 10, and a trailing blank is invalid too. The message for the 64-bit fields has two
    // blanks after "to", the others have one.
    const Case cases[] = {
        {"fill code 256", 'F', 16, 1140, "100", ExchangeBox::Warning, "Value must be in the range 0h(0) to FFh(255)."},
        {"fill code with letters", 'F', 16, 1140, "1G", ExchangeBox::Plain, "Invalid characters found: "},
        {"fill code in radix 10", 'F', 10, 1140, "FF", ExchangeBox::Plain, "Invalid characters found: "},
        {"fill code 255", 'F', 10, 1140, "255", ExchangeBox::Plain, nullptr},
        {"fill from past the size", 'F', 16, 1142, "40000", ExchangeBox::Warning, range64},
        {"copy destination past the size", 'C', 16, 1146, "40000", ExchangeBox::Warning, range64},
        {"copy to with letters", 'C', 16, 1145, "12 ", ExchangeBox::Plain, "Invalid characters found: "},
        {"swap width 0", 'S', 16, 1148, "0", ExchangeBox::Warning, "Value must be in the range 1h(1) to 400h(1024)."},
        {"swap width 0x401", 'S', 16, 1148, "401", ExchangeBox::Warning,
         "Value must be in the range 0h(0) to 400h(1024)."},
        {"swap width 1024", 'S', 10, 1148, "1024", ExchangeBox::Plain, nullptr},
        {"swap to past the size", 'S', 16, 1151, "40000", ExchangeBox::Warning, range64},
    };
    for (const Case& c : cases) {
        boxes.shown.clear();
        std::unique_ptr<QDialog> d;
        // Each dialog starts from values it would accept, so the one field changed below is the
        // sole cause of a refusal.
        if (c.dialog == 'F')
            d = std::make_unique<CMemEditFill>(BufferRange{0, kSize - 1, 0}, c.radix, kSize);
        else if (c.dialog == 'C')
            d = std::make_unique<CMemEditCopy>(BufferCopy{}, c.radix, kSize);
        else
            d = std::make_unique<CMemEditSwap>(BufferRange{0, kSize - 1, 1}, c.radix, kSize);
        SetField(*d, c.field, c.text);
        d->accept();
        if (!c.box) {
            EXPECT_TRUE(boxes.shown.empty()) << c.name;
            EXPECT_EQ(d->result(), QDialog::Accepted) << c.name;
            continue;
        }
        // The count is checked before the entry is read, since shown[0] would not exist if no box
        // had come up.
        ASSERT_EQ(boxes.shown.size(), 1u) << c.name;
        EXPECT_EQ(boxes.shown[0].first, c.kind) << c.name;
        EXPECT_EQ(boxes.shown[0].second, c.box) << c.name;
        EXPECT_NE(d->result(), QDialog::Accepted) << c.name;
    }
}

TEST_F(MemEditTest, ARefusedRangeFieldShowsOneBoxAndKeepsTheRange)
{
    CMemEditDialog& d = Open();
    auto* from = Child<QLineEdit>(d, 1205);
    auto* to = Child<QLineEdit>(d, 1206);
    from->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(from->hasFocus());
    // Drops whatever opening the dialog and moving the focus may have shown, so the count below
    // belongs to the refused value.
    boxes.shown.clear();
    from->setText(QStringLiteral("40000"));
    to->setFocus(Qt::TabFocusReason); // leaving From asks for the checksum
    QApplication::processEvents();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].second, "Value must be in the range 0h(0) to  3FFFFh(262143).");
    EXPECT_EQ(range.from, 0u);
    // The refused text is replaced by the stored value, so field and range agree again.
    EXPECT_EQ(from->text(), QStringLiteral("0"));
    EXPECT_EQ(EditNotifyEnabled, 1);
}

TEST_F(MemEditTest, ScrollBarMovesThePage)
{
    page = 0x5;
    CMemEditDialog& d = Open();
    QScrollBar* bar = d.scrollBar;
    EXPECT_EQ(bar->maximum(), 0x3FF0); // the thumb's end: the last full page
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(page, 0x15u);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub); // before 0: ignored
    EXPECT_EQ(page, 0x15u);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(page, 0x115u);
    EXPECT_EQ(bar->value(), 0x11);
    bar->setSliderPosition(0x123); // the thumb: its row, the page's low four bits
    EXPECT_EQ(page, 0x1235u);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(page, 0x3FF05u);
    // The pane keys move the bar.
    d.hexPane->setFocus();
    Press(d.hexPane, Qt::Key_PageUp, {}, Qt::ControlModifier);
    EXPECT_EQ(page, 0u);
    EXPECT_EQ(bar->value(), 0);
}

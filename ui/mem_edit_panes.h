// The four panes of the buffer editor over one page cache: row addresses (1200), the
// bytes in hexadecimal (1201), the bytes as characters (1202) and the address of the
// cursor byte (1203). They draw the page and hand keys, characters and clicks to their
// rules (buffer/mem_edit_rules.h).
#pragma once
#include "buffer/mem_edit_data.h"
#include "buffer/mem_edit_rules.h"
#include "ui/edit_rect.h"

class CMemEditRect : public CEditRect {
    Q_OBJECT
public:
    CMemEditRect(int id, int columns, int rows, CMemEditData& data, QWidget* parent)
        : CEditRect(id, columns, rows, parent), data(data)
    {
    }
    CMemEditData& data;

protected:
    // The colours of a page row: the cursor row stands out while the pane has the focus
    // (and no search hit is shown).
    CellStyle RowStyle(int row) const;
};

class CMemEditAddress : public CMemEditRect {
    Q_OBJECT
public:
    CMemEditAddress(CMemEditData& data, QWidget* parent = nullptr);
    TMemEditAddressPane rules;

protected:
    bool OnKeyDown(EditKey key, bool ctrl, int repeat) override { return rules.Key(key, ctrl, repeat); }
    bool OnChar(uint32_t code) override { return rules.Char(code); }
    void OnLButtonDown(int column, int row) override { rules.Click(column, row); }
    void OnPaint(QPainter& painter) override;
};

class CMemEditHexData : public CMemEditRect {
    Q_OBJECT
public:
    CMemEditHexData(CMemEditData& data, QWidget* parent = nullptr);
    TMemEditHexPane rules;

protected:
    bool OnKeyDown(EditKey key, bool ctrl, int repeat) override { return rules.Key(key, ctrl, repeat); }
    bool OnChar(uint32_t code) override { return rules.Char(code); }
    void OnLButtonDown(int column, int row) override { rules.Click(column, row); }
    void OnPaint(QPainter& painter) override;
};

class CMemEditText : public CMemEditRect {
    Q_OBJECT
public:
    CMemEditText(CMemEditData& data, QWidget* parent = nullptr);
    TMemEditTextPane rules;

protected:
    bool OnKeyDown(EditKey key, bool ctrl, int repeat) override { return rules.Key(key, ctrl, repeat); }
    bool OnChar(uint32_t code) override { return rules.Char(code); }
    void OnLButtonDown(int column, int row) override { rules.Click(column, row); }
    void OnPaint(QPainter& painter) override;
};

// Shows only: takes no focus, keys or clicks.
class CMemEditCurAddr : public CMemEditRect {
    Q_OBJECT
public:
    CMemEditCurAddr(CMemEditData& data, QWidget* parent = nullptr);

protected:
    void OnPaint(QPainter& painter) override;
};

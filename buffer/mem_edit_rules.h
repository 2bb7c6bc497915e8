// The key, character and click rules of the buffer editor's panes over the page cache:
// what a key does to the page address, the cursor, the caret and the page bytes. The
// widgets (ui/mem_edit_panes.h) only draw and hand their input over.
#pragma once
#include "buffer/mem_edit_data.h"

#include <cstdint>
#include <string>

// The keys the panes act on.
enum class EditKey { Left, Right, Up, Down, Home, End, PageUp, PageDown, Backspace, Delete };

struct CaretCell {
    int column = 0;
    int row = 0;
};

// One pane's rules. Key, Char and Click return true when the input was the pane's (the
// dialog then refreshes); every such input ends the search highlight.
class TMemEditPane {
public:
    // `repeats`: the repeat count of a held key multiplies the steps (the address pane).
    TMemEditPane(CMemEditData& data, int columns, int rows, bool repeats = false)
        : data(data), columns(columns), rows(rows), repeats(repeats)
    {
    }
    virtual ~TMemEditPane() = default;

    bool Key(EditKey key, bool ctrl, int repeat);
    bool Char(uint32_t code);
    void Click(int column, int row);
    virtual CaretCell Caret() const = 0;

    CMemEditData& data;
    const int columns;
    const int rows;
    const bool repeats;

protected:
    virtual bool OnKey(EditKey key, int repeat) = 0;
    virtual bool OnChar(uint32_t code) = 0;
    virtual void OnClick(int column, int row) = 0;
    // Steps by whole bytes with the row wrap, scrolling 16 bytes at the page's ends; a
    // refused scroll leaves the cursor where it is. True when the cursor moved.
    bool StepLeft();
    bool StepRight();
    void StepUp();
    void StepDown();
    // Page Up / Page Down by `pages` pages (Ctrl: the first and the last page).
    void PageKey(EditKey key, bool ctrl, int pages);
};

// CMemEditAddress's rules: the caret is a digit of the 16-digit address of a row.
class TMemEditAddressPane : public TMemEditPane {
public:
    explicit TMemEditAddressPane(CMemEditData& data) : TMemEditPane(data, 16, 16, true) {}
    CaretCell Caret() const override { return {caretColumn, data.cursor / 16}; }
    int caretColumn = 0;

protected:
    bool OnKey(EditKey key, int repeat) override;
    bool OnChar(uint32_t code) override;
    void OnClick(int column, int row) override;
};

// CMemEditHexData's rules: the caret is on a digit of the cursor byte.
class TMemEditHexPane : public TMemEditPane {
public:
    explicit TMemEditHexPane(CMemEditData& data) : TMemEditPane(data, 47, 16) {}
    CaretCell Caret() const override { return {(data.cursor % 16) * 3 + (highDigit ? 0 : 1), data.cursor / 16}; }
    int highDigit = 1;

protected:
    bool OnKey(EditKey key, int repeat) override;
    bool OnChar(uint32_t code) override;
    void OnClick(int column, int row) override;
};

// CMemEditText's rules: one cell a byte; typed characters 0x20..0xFF are stored.
class TMemEditTextPane : public TMemEditPane {
public:
    explicit TMemEditTextPane(CMemEditData& data) : TMemEditPane(data, 16, 16) {}
    CaretCell Caret() const override { return {data.cursor % 16, data.cursor / 16}; }

protected:
    bool OnKey(EditKey key, int repeat) override;
    bool OnChar(uint32_t code) override;
    void OnClick(int column, int row) override;
};

// A hexadecimal digit of either case as 0..15, or -1.
int HexDigitValue(uint32_t code);
// An address in the editor's radix: upper case, 16 digits with leading zeros.
std::string EditorAddressText(uint64_t address, int radix);

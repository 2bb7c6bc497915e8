/*
 * Turns keys, characters and clicks into changes of the page address, cursor, caret and page
 * bytes. The public Key, Char and Click handle what the panes share, such as the highlight and the
 * limits on input, then hand over to the pane's OnKey, OnChar or OnClick. All panes work on one
 * CMemEditData, so a cursor moved in one is moved for the others. Scrolling goes through GoTo,
 * whose refusal at either end of the data decides whether a step happens.
 */
#include "buffer/mem_edit_rules.h"

#include <algorithm>

int HexDigitValue(uint32_t code)
{
    if (code >= '0' && code <= '9')
        return static_cast<int>(code - '0');
    if (code >= 'A' && code <= 'F')
        return static_cast<int>(code - 'A' + 10);
    if (code >= 'a' && code <= 'f')
        return static_cast<int>(code - 'a' + 10);
    return -1;
}

std::string EditorAddressText(uint64_t address, int radix)
{
    // Digits fill in from the right, so address 0 skips the loop and stays all zeros.
    std::string text(16, '0');
    const uint64_t base = radix == 10 ? 10 : 16;
    for (int i = 15; i >= 0 && address != 0; --i) {
        text[static_cast<size_t>(i)] = "0123456789ABCDEF"[address % base];
        address /= base;
    }
    return text;
}

bool TMemEditPane::Key(EditKey key, bool ctrl, int repeat)
{
    // Panes without repeats take one step per event; the others treat a count below 1 as 1.
    repeat = repeats ? std::max(repeat, 1) : 1;
    if (key == EditKey::PageUp || key == EditKey::PageDown) {
        data.ClearHighlight();
        PageKey(key, ctrl, repeat);
        return true;
    }
    // A key the pane refuses leaves the highlight standing.
    if (!OnKey(key, repeat))
        return false;
    data.ClearHighlight();
    return true;
}

bool TMemEditPane::Char(uint32_t code)
{
    if (!OnChar(code))
        return false;
    data.ClearHighlight();
    return true;
}

void TMemEditPane::Click(int column, int row)
{
    data.ClearHighlight();
    // Clamping keeps the cell inside the grid, which the OnClick methods need to keep the cursor
    // within 0..255.
    OnClick(std::clamp(column, 0, columns - 1), std::clamp(row, 0, rows - 1));
}

void TMemEditPane::PageKey(EditKey key, bool ctrl, int pages)
{
    // Widened before multiplying. Going back past address 0 wraps to a huge value, which GoTo
    // refuses, so the page stays.
    const uint64_t step = 256 * static_cast<uint64_t>(pages);
    if (ctrl)
        data.GoTo(key == EditKey::PageUp ? 0 : data.lastPageStart);
    else
        data.GoTo(key == EditKey::PageUp ? data.PageAddress() - step : data.PageAddress() + step);
}

bool TMemEditPane::StepLeft()
{
    if (data.cursor > 0) {
        --data.cursor;
        return true;
    }
    // From page 0x100 the scroll shows 0xF0, and cursor 15 is then byte 0xFF, the one just before.
    // The cursor is set only after GoTo succeeds.
    if (!data.GoTo(data.PageAddress() - 16))
        return false;
    data.cursor = 15;
    return true;
}

bool TMemEditPane::StepRight()
{
    if (data.cursor < 255) {
        ++data.cursor;
        return true;
    }
    if (!data.GoTo(data.PageAddress() + 16))
        return false;
    // The old last byte now sits at 239, so 240 is the byte after it.
    data.cursor = 240;
    return true;
}

void TMemEditPane::StepUp()
{
    if (data.cursor >= 16)
        data.cursor -= 16;
    else
        data.GoTo(data.PageAddress() - 16);
}

void TMemEditPane::StepDown()
{
    if (data.cursor < 240)
        data.cursor += 16;
    else
        data.GoTo(data.PageAddress() + 16);
}

bool TMemEditAddressPane::OnKey(EditKey key, int repeat)
{
    const int row = data.cursor / 16;
    const uint64_t rows = 16 * static_cast<uint64_t>(repeat);
    switch (key) {
    case EditKey::PageUp:
    case EditKey::PageDown: break; // handled by Key
    case EditKey::Left:
    case EditKey::Backspace: caretColumn = std::max(0, caretColumn - repeat); return true;
    case EditKey::Right: caretColumn = std::min(15, caretColumn + repeat); return true;
    case EditKey::Home: caretColumn = 0; return true;
    case EditKey::End: caretColumn = 15; return true;
    case EditKey::Up:
        if (row - repeat < 0) {
            // The cursor goes to the top row in its own column, and the page moves 16 bytes per
            // repeat.
            data.cursor %= 16;
            data.GoTo(data.PageAddress() - rows);
        } else {
            data.cursor -= 16 * repeat;
        }
        return true;
    case EditKey::Down:
        if (row + repeat < 16) {
            data.cursor += 16 * repeat;
        } else {
            data.cursor = 240 + data.cursor % 16;
            data.GoTo(data.PageAddress() + rows);
        }
        return true;
    case EditKey::Delete: break;
    }
    return false;
}

bool TMemEditAddressPane::OnChar(uint32_t code)
{
    uint32_t upper = code >= 'a' && code <= 'f' ? code - 'a' + 'A' : code;
    if (HexDigitValue(upper) < 0)
        return false;
    if (data.radix == 10 && upper >= 'A')
        return true; // only refreshes
    // The caret edits the address of the cursor's row, not of the page. With page 0x120 and row 2
    // the text ends in 0140; typing 3 at column 13 gives 0x340, and taking off the row's 0x20
    // makes the page 0x320, so the row shows the typed address.
    const uint64_t rowOffset = 16 * static_cast<uint64_t>(data.cursor / 16);
    std::string digits = EditorAddressText(data.PageAddress() + rowOffset, data.radix);
    digits[static_cast<size_t>(caretColumn)] = static_cast<char>(upper);
    uint64_t value = 0;
    for (char c : digits)
        value =
            value * static_cast<uint64_t>(data.radix) + static_cast<uint64_t>(HexDigitValue(static_cast<uint8_t>(c)));
    caretColumn = std::min(15, caretColumn + 1);
    // A value below rowOffset wraps and is refused like one past the size; the caret has moved on
    // either way.
    data.GoTo(value - rowOffset);
    return true;
}

void TMemEditAddressPane::OnClick(int column, int row)
{
    caretColumn = column;
    // Changes the row only: cursor 35 clicked to row 5 becomes 83, still column 3.
    data.cursor += 16 * (row - data.cursor / 16);
}

bool TMemEditHexPane::OnKey(EditKey key, int /*repeat*/)
{
    switch (key) {
    case EditKey::PageUp:
    case EditKey::PageDown:
    case EditKey::Delete: return false;
    case EditKey::Left:
    case EditKey::Backspace:
        if (!highDigit)
            highDigit = 1;
        else if (StepLeft())
            highDigit = 0;
        return true;
    case EditKey::Right:
        if (highDigit)
            highDigit = 0;
        else if (StepRight())
            highDigit = 1;
        return true;
    case EditKey::Up: StepUp(); return true;
    case EditKey::Down: StepDown(); return true;
    case EditKey::Home: data.cursor -= data.cursor % 16; return true;
    case EditKey::End: data.cursor += 15 - data.cursor % 16; return true;
    }
    return false;
}

bool TMemEditHexPane::OnChar(uint32_t code)
{
    const int digit = HexDigitValue(code);
    if (digit < 0)
        return false;
    uint8_t& byte = data.page[data.cursor];
    // Replaces one half of the byte: typing 5 on 0x3A gives 0x5A at the high digit and 0x35 at the
    // low one.
    byte = highDigit ? static_cast<uint8_t>((byte & 0x0F) | (digit << 4)) : static_cast<uint8_t>((byte & 0xF0) | digit);
    // Set before the step to the right, because that step may scroll and GoTo commits the page.
    data.dirty = 1;
    OnKey(EditKey::Right, 1);
    return true;
}

void TMemEditHexPane::OnClick(int column, int row)
{
    // Each byte takes three columns, two digits and a gap. Column 7 of row 1 is byte 18, low
    // digit; a click on the gap also selects the low digit.
    data.cursor = column / 3 + row * 16;
    highDigit = column % 3 == 0;
}

bool TMemEditTextPane::OnKey(EditKey key, int /*repeat*/)
{
    switch (key) {
    case EditKey::PageUp:
    case EditKey::PageDown:
    case EditKey::Delete: return false;
    case EditKey::Left:
    case EditKey::Backspace: StepLeft(); return true;
    case EditKey::Right: StepRight(); return true;
    case EditKey::Up: StepUp(); return true;
    case EditKey::Down: StepDown(); return true;
    case EditKey::Home: data.cursor -= data.cursor % 16; return true;
    case EditKey::End: data.cursor += 15 - data.cursor % 16; return true;
    }
    return false;
}

bool TMemEditTextPane::OnChar(uint32_t code)
{
    // One byte per character: what Latin-1 cannot hold is not stored as some other byte.
    if (code < 0x20 || code > 0xFF)
        return false;
    data.page[data.cursor] = static_cast<uint8_t>(code);
    data.dirty = 1;
    // The result is ignored: at the end of the data the byte is stored and the cursor stays on it.
    StepRight();
    return true;
}

void TMemEditTextPane::OnClick(int column, int row) { data.cursor = column + row * 16; }

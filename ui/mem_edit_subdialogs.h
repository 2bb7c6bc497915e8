// The buffer editor's sub-dialogs over numbers typed in the editor's radix: "Buffer
// Fill" (142), "Buffer Copy" (143) and "Word Swap" (144). OK keeps the dialog open on a
// refused field; the settings change only when every field is accepted. Their "Help"
// buttons do nothing.
#pragma once
#include "buffer/buffer.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class CMemEditNumbers : public QDialog {
    Q_OBJECT
public:
    // Addresses lie in 0..size-1; a fill code below 256; a word width in 1..0x400.
    enum class Kind { Address, FillCode, Width };
    struct Field {
        int id;
        const char* label;
        Kind kind;
        uint64_t value;
    };

    // Loading fills the fields; saving reads them and returns false at the first refused
    // one (which then has the focus).
    bool DoDataExchange(bool save);
    void accept() override;

protected:
    CMemEditNumbers(int id, const char* title, int radix, uint64_t size, std::vector<Field> fields, QWidget* parent);
    uint64_t Value(size_t i) const { return fields_[i].value; }

private:
    int radix_;
    uint64_t lastAddress_;
    std::vector<Field> fields_;
};

class CMemEditFill : public CMemEditNumbers {
    Q_OBJECT
public:
    CMemEditFill(const BufferRange& settings, int radix, uint64_t size, QWidget* parent = nullptr);
    BufferRange Settings() const;
};

class CMemEditCopy : public CMemEditNumbers {
    Q_OBJECT
public:
    CMemEditCopy(const BufferCopy& settings, int radix, uint64_t size, QWidget* parent = nullptr);
    BufferCopy Settings() const;
};

class CMemEditSwap : public CMemEditNumbers {
    Q_OBJECT
public:
    CMemEditSwap(const BufferRange& settings, int radix, uint64_t size, QWidget* parent = nullptr);
    BufferRange Settings() const;
};

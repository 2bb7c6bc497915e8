// CMemEditDialog: the modal "Buffer Edit" dialog (102) of Device > Edit. The four panes
// over one page cache, a scroll bar over the whole buffer (1195), the checksum range
// From (1205) / To (1206) with its caption (group box 1310) and the check box "Sync. the
// system panel" (1311), and the commands Radix, Fill, Copy, Search, Next, Swap, Undo,
// ChkSum and OK. The page is committed whenever the dialog goes (OK or Escape).
#pragma once
#include "buffer/buffer.h"
#include "buffer/mem_edit_checksum.h"
#include "buffer/mem_edit_data.h"

#include <QDialog>
#include <QLineEdit>

#include <cstdint>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QScrollBar;
class CMemEditAddress;
class CMemEditCurAddr;
class CMemEditHexData;
class CMemEditText;

// 0 while the editor's data exchange runs: the focus changes it causes ask for nothing.
extern int EditNotifyEnabled;

// The range fields: gaining or losing the focus asks the dialog for a new checksum.
class CFocusEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CFocusEdit(int id, QWidget* parent = nullptr);

signals:
    void checksumRequested();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Notify(const QFocusEvent* event);
};

class CMemEditDialog : public QDialog {
    Q_OBJECT
public:
    // `editAddress` is the group's page address (kept between openings), `size` the
    // editor's size, at most the buffer's.
    CMemEditDialog(uint64_t* editAddress, TBuffer* buffer, int blankIsOnes, ChecksumRange* range, QWidget* parent,
                   uint64_t size);
    ~CMemEditDialog() override;

    // Saving reads the check box and the range fields (each 0..size-1 in the radix) and
    // returns false at a refused one; loading fills them and the checksum caption.
    bool DoDataExchange(bool save);
    void UpdateChecksum();
    // Commit, read the controls, recalculate, fill the controls again.
    void CommitAndRecalc();

    void OnRadix();
    void OnFill();
    void OnCopy();
    void OnSearch();
    void OnNext();
    void OnSwap();
    void OnUndo();
    void OnChkSum();
    void accept() override; // OK: exchange, close, then the sync bit
    void reject() override;

    // Repaints the panes and puts the scroll bar at the page.
    void OnRefresh();
    // A range field gained or lost the focus.
    void OnChecksumRequest();

    CMemEditData data;
    ChecksumRange* range;
    TEditorChecksum checksum;
    int syncChecked;
    int syncEnabled;
    // The sub-dialogs start from these; they last while the editor is open.
    BufferRange fillSettings;
    BufferCopy copySettings;
    BufferSearch searchSettings;
    BufferRange swapSettings;

    CMemEditAddress* addressPane;
    CMemEditHexData* hexPane;
    CMemEditText* textPane;
    CMemEditCurAddr* curAddrPane;
    QScrollBar* scrollBar;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnInitDialog();
    void SetLabels();
    void RepaintData();
    void OnScrollAction(int action);
    // The page after a Fill, Copy or Swap: reloaded, the checksum again, refreshed.
    void AfterBufferChange();
    // Runs a long buffer operation; false when it did not finish.
    bool RunLong(const std::function<int(const BufferProgress&)>& operation, bool escapeStops,
                 uint64_t* done = nullptr);

    TEditorScrollScale scale_;
    QLabel* addressLabel_;
    QLabel* curAddrLabel_;
    QGroupBox* checksumBox_;
    QCheckBox* syncBox_;
    bool busy_ = false;
    bool recalcRunning_ = false;
};

// The function for GroupSheets::editBuffer: the editor over theMainBuffer, modal.
void RunBufferEditor(uint64_t& editorOffset, uint8_t blankValue, ChecksumRange* range, uint64_t size);

// CSelDevDialog (132, "Change Device"): the operator picks a device of the device library
// by vendor and name, narrowed by a search text (with a history) and a device type; the
// dialog shows the device's type, adapter, ID codes and note and restores its last search,
// type and selections from its state file. Controls are found by object name = control id.
#pragma once
#include "devlib/device_selection.h"
#include "devlib/catalogue.h"

#include <QComboBox>
#include <QDialog>
#include <QListWidget>

#include <memory>
#include <string>

class CColorStatic;
class QRadioButton;
class TResourceFile;

struct CollectionDisposer {
    void operator()(TObject* list) const { DisposeObject(list); }
};

// Vendor names of the display copy it holds (the copy never owns the vendors).
class CVendorList : public QListWidget {
    Q_OBJECT
public:
    explicit CVendorList(QWidget* parent);
    // Shows a copy of the list; entry 0 selected. The replaced copy is disposed of at once.
    void Fill(const TVendorCollection& list);
    int Count() const;
    // The selected vendor, or null.
    TVendor* Selected() const;

private:
    std::unique_ptr<TVendorCollection, CollectionDisposer> shown_;
};

// Device names of the display copy it holds, in two columns.
class CDeviceList : public QListWidget {
    Q_OBJECT
public:
    explicit CDeviceList(QWidget* parent);
    // Shows a copy of the list (empty for null); entry 0 selected.
    void Fill(const TDeviceCollection* list);
    int Count() const;
    TDevice* Selected() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<TDeviceCollection, CollectionDisposer> shown_;
};

// The search combo box; opening its list selects the newest history entry.
class CSearchCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CSearchCombo(QWidget* parent);
    void showPopup() override;
};

class CSelDevDialog : public QDialog {
    Q_OBJECT
public:
    // Makes the library the current device library and reads its "AllDevice" list; then
    // restores the state file and fills the lists.
    CSelDevDialog(TResourceFile* library, QWidget* parent);
    ~CSelDevDialog() override;
    CSelDevDialog(const CSelDevDialog&) = delete;
    CSelDevDialog& operator=(const CSelDevDialog&) = delete;

    // False when "AllDevice" could not be read (the dialog then lists nothing).
    bool HasLibrary() const { return allDevices_ != nullptr; }
    // Valid once the dialog ended with OK.
    const DeviceSelection& Selection() const { return selection_; }
    int32_t TypeFilter() const { return typeFilter_; }

    void OnSearchEditChange();
    void OnSearchSelChange(int index);
    void OnSearchDropDown();
    void OnVendorSelChange();
    void UpdateInfo();
    void OnOK();

private:
    void BuildControls();
    void OnInitDialog();
    void ApplyFilter(const QString& text);
    void SelectRow(QListWidget* list, int row);
    void OnTypeClicked(int filter);

    TVendorCollection* allDevices_ = nullptr;
    std::unique_ptr<TVendorCollection, CollectionDisposer> filtered_;
    CVendorList* vendors_ = nullptr;
    CDeviceList* devices_ = nullptr;
    CSearchCombo* search_ = nullptr;
    QRadioButton* typeButtons_[3] = {};
    CColorStatic* typeText_ = nullptr;
    CColorStatic* adapterText_ = nullptr;
    CColorStatic* firstCaption_ = nullptr;
    CColorStatic* firstCode_ = nullptr;
    CColorStatic* secondCaption_ = nullptr;
    CColorStatic* secondCode_ = nullptr;
    CColorStatic* note_ = nullptr;
    int32_t typeFilter_ = 0;
    DeviceSelection selection_ = {};
};

// The device selection of Device > Change: opens the device library at libraryPath, runs
// CSelDevDialog over it and, when it ended with OK, copies the chosen device into `chosen`
// and returns 1. The vendors read from the library are released afterwards. A library that
// cannot be opened or whose "AllDevice" cannot be read returns 0 with a message.
int SelectDeviceFromLibrary(const char* libraryPath, DeviceSelection& chosen, QWidget* parent);

/*
 * Lets the user find a device by text, type and vendor, and keeps the chosen one as a
 * DeviceSelection. Each change of text or type runs ApplyFilter, which collects the vendors that
 * pass, picks the best match and fills both lists; choosing a vendor refills only the device list.
 * The type and text are set in the globals DeviceTypeFilter and DeviceSearchText before the
 * vendors are filtered. Since filtering rebuilds a vendor's device list, the device box is emptied
 * first. The list fills block signals, so each path calls UpdateInfo itself.
 */
#include "ui/sel_dev_dialog.h"

#include "core/system_state.h"
#include "devlib/catalogue_tables.h"
#include "devlib/device_lookup.h"
#include "streams/resource_file.h"
#include "ui/color_static.h"
#include "ui/sel_dev_dialog_state.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSignalBlocker>

#include <cctype>
#include <cstdio>

namespace {

const QColor kValueColour(90, 90, 110);

// Upper case, blanks removed (no length limit: the history keeps the whole text).
std::string Normalised(const QString& text)
{
    std::string out;
    for (char c : text.toLatin1().toStdString())
        if (c != ' ' && c != '\t')
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string NameWithoutBlanks(const char* name)
{
    std::string out;
    for (char c : UpperCaseName(name))
        if (c != ' ' && c != '\t')
            out += c;
    return out;
}

// A name without digits gives an empty string, which matches no search text that starts with a
// digit.
std::string FromFirstDigit(const std::string& name)
{
    size_t i = 0;
    while (i < name.size() && !std::isdigit(static_cast<unsigned char>(name[i])))
        ++i;
    return name.substr(i);
}

// compare() stops at the end of s, so a name shorter than the prefix does not match. An empty
// prefix matches any name; ApplyFilter rules that out before it searches.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

template <class T>
T* Named(T* control, const char* id)
{
    control->setObjectName(id);
    return control;
}

CColorStatic* ValueField(QWidget* parent, const char* id, bool valueColour)
{
    auto* field = Named(new CColorStatic(parent), id);
    if (valueColour)
        field->textColour = kValueColour;
    field->setMinimumWidth(80);
    return field;
}

} // namespace

// ---- lists ----

CVendorList::CVendorList(QWidget* parent) : QListWidget(parent) { setSelectionMode(SingleSelection); }

void CVendorList::Fill(const TVendorCollection& list)
{
    // Signals stay blocked while the rows and shown_ are out of step, so no handler sees a
    // half-filled list. Row i of the box is item i of shown_, which Selected relies on.
    QSignalBlocker block(this);
    clear();
    shown_.reset(new TVendorCollection(list));
    for (int i = 0; i < shown_->GetCount(); ++i)
        addItem(QString::fromLatin1(shown_->Vendor(i)->name));
    setCurrentRow(Count() > 0 ? 0 : -1);
}

int CVendorList::Count() const { return shown_ ? shown_->GetCount() : 0; }

TVendor* CVendorList::Selected() const
{
    const int row = currentRow();
    // The current row alone is not enough: during a mouse click it can move before the row is
    // selected, and then this returns null until the second signal arrives.
    return shown_ && row >= 0 && row < Count() && item(row)->isSelected() ? shown_->Vendor(row) : nullptr;
}

CDeviceList::CDeviceList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(SingleSelection);
    setFlow(TopToBottom);
    setWrapping(true);
    setResizeMode(Adjust);
    setUniformItemSizes(true);
}

// A null list empties the box and drops its display copy; ApplyFilter and OnVendorSelChange use
// this before a device list is rebuilt.
void CDeviceList::Fill(const TDeviceCollection* list)
{
    QSignalBlocker block(this);
    clear();
    shown_.reset(list ? new TDeviceCollection(*list) : nullptr);
    for (int i = 0; i < Count(); ++i)
        addItem(QString::fromLatin1(shown_->Device(i)->name));
    setCurrentRow(Count() > 0 ? 0 : -1);
}

int CDeviceList::Count() const { return shown_ ? shown_->GetCount() : 0; }

TDevice* CDeviceList::Selected() const
{
    const int row = currentRow();
    return shown_ && row >= 0 && row < Count() && item(row)->isSelected() ? shown_->Device(row) : nullptr;
}

void CDeviceList::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    // Two columns: each half the client width.
    const int width = viewport()->width() / 2;
    if (width > 0)
        setGridSize(QSize(width, fontMetrics().height() + 2));
}

CSearchCombo::CSearchCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // Typed text is not added as an entry, and without a completer Qt does not extend what the
    // user types, so the filter sees exactly the typed characters.
    setInsertPolicy(NoInsert);
    setCompleter(nullptr);
}

void CSearchCombo::showPopup()
{
    if (auto* dialog = qobject_cast<CSelDevDialog*>(window()))
        dialog->OnSearchDropDown();
    QComboBox::showPopup();
}

// ---- dialog ----

CSelDevDialog::CSelDevDialog(TResourceFile* library, QWidget* parent) : QDialog(parent)
{
    SetCurrentDeviceLibrary(library);
    if (library)
        allDevices_ = library->GetAs<TVendorCollection>("AllDevice");
    filtered_.reset(new TVendorCollection(60, 50));
    // The vendors are only borrowed: ApplyFilter replaces this collection on each run, and with
    // ownership each replacement would delete vendors that allDevices_ still lists.
    filtered_->SetOwnsItems(0);
    BuildControls();
    // Without a library or its "AllDevice" entry the dialog opens with empty lists, and OnOK then
    // does nothing.
    if (allDevices_)
        OnInitDialog();
}

CSelDevDialog::~CSelDevDialog()
{
    // Lists only: the vendors belong to the VendorRegistry, the devices to their vendors
    // (the list boxes dispose of their display copies themselves).
    filtered_.reset();
    DisposeObject(allDevices_);
}

void CSelDevDialog::BuildControls()
{
    setObjectName("132");
    setWindowTitle("Change Device");
    setFont(QFont("Verdana", 10));
    setModal(true);

    search_ = Named(new CSearchCombo(this), "1007");
    vendors_ = Named(new CVendorList(this), "1004");
    devices_ = Named(new CDeviceList(this), "1005");
    auto* searchLabel = new QLabel("&Search", this);
    auto* vendorLabel = new QLabel("&Vendor", this);
    auto* deviceLabel = new QLabel("&Device", this);
    searchLabel->setBuddy(search_);
    vendorLabel->setBuddy(vendors_);
    deviceLabel->setBuddy(devices_);

    auto* typeBox = new QGroupBox("&Type", this);
    auto* typeLayout = new QHBoxLayout(typeBox);
    const char* const typeNames[3] = {"All", "EPROM", "Flash"};
    const char* const typeIds[3] = {"1009", "1010", "1011"};
    for (int i = 0; i < 3; ++i) {
        typeButtons_[i] = Named(new QRadioButton(typeNames[i], typeBox), typeIds[i]);
        typeLayout->addWidget(typeButtons_[i]);
        // clicked comes only from the user, so setChecked in OnInitDialog restores the button
        // without running the filter.
        connect(typeButtons_[i], &QRadioButton::clicked, this, [this, i] { OnTypeClicked(i); });
    }

    typeText_ = ValueField(this, "1235", true);
    adapterText_ = ValueField(this, "1236", true);
    firstCaption_ = ValueField(this, "1251", false);
    firstCaption_->setText("Man. Code:");
    firstCode_ = ValueField(this, "1237", true);
    secondCaption_ = ValueField(this, "1252", false);
    secondCaption_->setText("Dev. Code :");
    secondCode_ = ValueField(this, "1238", true);
    note_ = ValueField(this, "1225", true);
    note_->setWordWrap(true);

    auto* info = new QGridLayout;
    info->addWidget(new QLabel("Type:", this), 0, 0);
    info->addWidget(typeText_, 0, 1);
    info->addWidget(new QLabel("Adapter:", this), 0, 2);
    info->addWidget(adapterText_, 0, 3);
    info->addWidget(firstCaption_, 1, 0);
    info->addWidget(firstCode_, 1, 1);
    info->addWidget(secondCaption_, 1, 2);
    info->addWidget(secondCode_, 1, 3);
    info->addWidget(note_, 2, 0, 1, 4);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    ok->setObjectName("1");
    cancel->setObjectName("2");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CSelDevDialog::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(searchLabel, 0, 0);
    grid->addWidget(search_, 1, 0);
    grid->addWidget(typeBox, 0, 1, 2, 1);
    grid->addWidget(vendorLabel, 2, 0);
    grid->addWidget(deviceLabel, 2, 1);
    grid->addWidget(vendors_, 3, 0);
    grid->addWidget(devices_, 3, 1);
    grid->addLayout(info, 4, 0, 1, 2);
    grid->addWidget(buttons, 5, 0, 1, 2);
    grid->setColumnStretch(1, 2);
    grid->setRowStretch(3, 1);

    // textEdited reports only the user's typing; setEditText and the choice of an entry do not run
    // the filter through it.
    connect(search_->lineEdit(), &QLineEdit::textEdited, this, [this] { OnSearchEditChange(); });
    connect(search_, &QComboBox::activated, this, &CSelDevDialog::OnSearchSelChange);
    // A mouse click moves the current row before it selects the row, the keys and
    // setCurrentRow select first: each change is taken at whichever signal comes second.
    connect(vendors_, &QListWidget::currentRowChanged, this, [this] { OnVendorSelChange(); });
    connect(vendors_, &QListWidget::itemSelectionChanged, this, [this] { OnVendorSelChange(); });
    connect(devices_, &QListWidget::currentRowChanged, this, [this] { UpdateInfo(); });
    connect(devices_, &QListWidget::itemSelectionChanged, this, [this] { UpdateInfo(); });
    connect(devices_, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
}

// Restores the saved state in a fixed order: type and text first, since they decide which rows
// exist, then the vendor row, its devices, and last the device row.
void CSelDevDialog::OnInitDialog()
{
    SelDevState state;
    const bool restored = ReadSelDevState(SelDevStatePath(), state);
    if (restored)
        DeviceHistory = state.history;
    else
        state = SelDevState{};
    typeFilter_ = state.typeFilter;
    typeButtons_[typeFilter_]->setChecked(true);

    if (DeviceHistory.size() > static_cast<size_t>(kSelDevHistoryShown))
        DeviceHistory.erase(DeviceHistory.begin(), DeviceHistory.end() - kSelDevHistoryShown);
    {
        QSignalBlocker block(search_);
        for (auto it = DeviceHistory.rbegin(); it != DeviceHistory.rend(); ++it)
            search_->addItem(QString::fromLatin1(it->data(), static_cast<qsizetype>(it->size())));
        search_->setCurrentIndex(-1);
        search_->setEditText(
            QString::fromLatin1(state.searchText.data(), static_cast<qsizetype>(state.searchText.size())));
    }
    DeviceTypeFilter = static_cast<int16_t>(typeFilter_);
    ApplyFilter(search_->currentText());

    SelectRow(vendors_, state.vendorIndex);
    // SelectRow blocks signals, so the device list has to be refilled by hand. That selects device
    // row 0, which is why the saved device row is applied only afterwards.
    OnVendorSelChange();
    SelectRow(devices_, state.deviceIndex);
    search_->setFocus();
    UpdateInfo();
}

// A row outside the list, such as a saved index that the current filter no longer reaches, clears
// the selection instead of choosing another row.
void CSelDevDialog::SelectRow(QListWidget* list, int row)
{
    QSignalBlocker block(list);
    if (row >= 0 && row < list->count()) {
        list->setCurrentRow(row);
    } else {
        list->setCurrentRow(-1);
        list->clearSelection();
    }
}

void CSelDevDialog::OnTypeClicked(int filter)
{
    typeFilter_ = filter;
    DeviceTypeFilter = static_cast<int16_t>(filter);
    OnSearchEditChange();
}

void CSelDevDialog::OnSearchEditChange() { ApplyFilter(search_->currentText()); }

void CSelDevDialog::OnSearchSelChange(int index)
{
    if (index >= 0 && index < search_->count())
        ApplyFilter(search_->itemText(index));
}

// Puts the top entry into the edit line as the popup opens. The filter does not run until an entry
// is picked.
void CSelDevDialog::OnSearchDropDown()
{
    if (search_->count() > 0) {
        QSignalBlocker block(search_);
        search_->setCurrentIndex(0);
    }
}

// Rebuilds both lists for a text. If no vendor passes, the lists stay empty and UpdateInfo says
// so; otherwise a vendor and a device are always selected, row 0 of each when no better match
// turns up.
void CSelDevDialog::ApplyFilter(const QString& text)
{
    SetDeviceSearchText(text.toLatin1().constData());
    const std::string searched = DeviceSearchText;
    // The shown devices belong to vendor device lists that the filtering rebuilds.
    devices_->Fill(nullptr);

    filtered_.reset(new TVendorCollection(60, 50));
    filtered_->SetOwnsItems(0);
    bool firstPassed = false;
    for (int i = 0; allDevices_ && i < allDevices_->GetCount(); ++i) {
        TVendor* vendor = allDevices_->Vendor(i);
        // FilterDevices is called up to the first vendor that passes; later ones are only asked
        // HasMatch. Their device lists are therefore read only after a FilterDevices call of their
        // own, in findPrefix or below.
        const bool passes = firstPassed ? vendor->HasMatch() : vendor->FilterDevices();
        if (passes) {
            firstPassed = true;
            filtered_->Append(vendor);
        }
    }
    vendors_->Fill(*filtered_);
    const int passed = filtered_->GetCount();
    if (passed == 0) {
        UpdateInfo();
        return;
    }

    int v = 0, d = 0;
    bool found = false;
    // The first listed device of a passing vendor whose name (blanks removed, from the first
    // digit when fromDigit) begins with the text.
    auto findPrefix = [&](bool fromDigit) {
        for (int i = 0; i < passed && !found; ++i) {
            TVendor* vendor = filtered_->Vendor(i);
            if (!vendor->FilterDevices())
                continue;
            for (int k = 0; k < vendor->devices.GetCount(); ++k) {
                std::string name = NameWithoutBlanks(vendor->devices.Device(k)->name);
                if (StartsWith(fromDigit ? FromFirstDigit(name) : name, searched)) {
                    v = i, d = k, found = true;
                    break;
                }
            }
        }
    };
    // A text that starts with a digit skips the letters in front of a name: "27C" finds "XY
    // 27C64", which is compared as "27C64". Other texts go to FindDevice of each vendor first and
    // are compared with whole names only if none of them reports a device.
    if (!searched.empty() && std::isdigit(static_cast<unsigned char>(searched[0]))) {
        findPrefix(true);
    } else if (!searched.empty()) {
        for (int i = 0; i < passed && !found; ++i) {
            int index = 0;
            if (filtered_->Vendor(i)->FindDevice(0, index))
                v = i, d = index, found = true;
        }
        if (!found)
            findPrefix(false);
    }

    TVendor* chosen = filtered_->Vendor(v);
    chosen->FilterDevices();
    devices_->Fill(&chosen->devices);
    // Both rows are set with signals blocked; otherwise the vendor change would run
    // OnVendorSelChange, which refills the devices and puts the selection back to row 0.
    SelectRow(vendors_, v);
    SelectRow(devices_, d);
    UpdateInfo();
}

void CSelDevDialog::OnVendorSelChange()
{
    TVendor* vendor = vendors_->Selected();
    // Reached for the first of the two signals of a click, or when nothing is selected: the
    // devices shown stay as they are.
    if (!vendor)
        return;
    devices_->Fill(nullptr);
    vendor->FilterDevices();
    devices_->Fill(&vendor->devices);
    UpdateInfo();
}

// Tells an empty list, which clears the values and shows a note, from a list without a selected
// row, which leaves the fields alone because a second signal may still follow.
void CSelDevDialog::UpdateInfo()
{
    if (devices_->Count() == 0) {
        for (CColorStatic* field : {typeText_, adapterText_, firstCode_, secondCode_})
            field->clear();
        note_->setText("No device matched !");
        return;
    }
    const TDevice* device = devices_->Selected();
    if (!device)
        return;
    const char* type = DeviceTypeText(device->deviceType);
    typeText_->setText(type ? type : "");
    const char* adapter = AdapterName(device->adapterIndex);
    adapterText_->setText(adapter ? adapter : "");

    char code[16];
    const IdCodeRow* row = device->idCodeIndex ? IdCodeRowAt(device->idCodeIndex) : nullptr;
    // Index 0, or an index without a table row, falls back to the device's own two codes, printed
    // with at least four hex digits: 0x1F shows as "001Fh".
    if (device->idCodeIndex == 0 || !row) {
        firstCaption_->setText("Man. Code:");
        secondCaption_->setText("Dev. Code:");
        std::snprintf(code, sizeof code, "%04Xh", device->manufacturerCode);
        firstCode_->setText(code);
        std::snprintf(code, sizeof code, "%04Xh", device->deviceCode);
        secondCode_->setText(code);
    } else {
        CColorStatic* captions[2] = {firstCaption_, secondCaption_};
        CColorStatic* codes[2] = {firstCode_, secondCode_};
        for (int k = 0; k < 2; ++k) {
            // A row without its codes shows nothing for them.
            const char* caption = k < row->count ? IdCodeCaption(k) : nullptr;
            captions[k]->setText(caption ? QString("%1:").arg(caption) : QString());
            std::snprintf(code, sizeof code, "%04Xh", row->codes[k]);
            codes[k]->setText(caption ? QString(code) : QString());
        }
    }
    const char* note = ShortNote(device->noteIndex);
    note_->setText(note ? note : "");
}

// Without a selected vendor and device the dialog stays open. selection_ is written only here, so
// Cancel leaves it untouched.
void CSelDevDialog::OnOK()
{
    TVendor* vendor = vendors_->Selected();
    TDevice* device = devices_->Selected();
    if (vendors_->Count() == 0 || devices_->Count() == 0 || !vendor || !device)
        return;

    DeviceSelection s = {};
    // A name longer than its field is cut so that the terminating zero still fits.
    std::snprintf(s.vendorName, sizeof s.vendorName, "%.*s", static_cast<int>(sizeof s.vendorName - 1), vendor->name);
    std::snprintf(s.deviceName, sizeof s.deviceName, "%.*s", static_cast<int>(sizeof s.deviceName - 1), device->name);
    SetSelectionAttributes(s, *device);
    selection_ = s;

    const std::string typed = Normalised(search_->currentText());
    if (!typed.empty())
        DeviceHistory.push_back(typed);
    // Added after the typed text, so the chosen device is the newest entry and leads the list next
    // time. The history is cut to length when the dialog next opens, not here.
    DeviceHistory.push_back(std::string(s.vendorName) + " " + s.deviceName);
    accept();

    // accept() hides the dialog but does not delete its controls here, so the rows and the text
    // can still be read for the saved state.
    SelDevState state;
    state.typeFilter = typeFilter_;
    state.vendorIndex = vendors_->currentRow();
    state.deviceIndex = devices_->currentRow();
    state.searchText = search_->currentText().toLatin1().toStdString();
    state.history = DeviceHistory;
    WriteSelDevState(SelDevStatePath(), state);
}

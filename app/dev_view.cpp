#include "app/dev_view.h"

#include "core/system_state.h"
#include "devlib/catalogue_tables.h"
#include "devlib/dev_records.h"
#include "devlib/wave_pin.h"
#include "ui/color_static.h"

#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QSizePolicy>

#include <cstdarg>
#include <cstdio>

// The constructor does not set this, so the creator of the view has to. The destructor clears it
// only if it still points to the view being destroyed.
CDevView* DeviceView = nullptr;

QColor DevViewValueColour() { return QColor(90, 90, 110); }
QColor DevViewNoteColour() { return QColor(0, 255, 255); }
QColor DevViewDeviceColour() { return QColor(0, 0, 255); }

namespace {

// No supply value: both sources point here until a group binds its variables.
int32_t* const kNoSupplyValue = nullptr;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char buf[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

// A name field that may lack its terminator (a record read from a file).
std::string FieldText(const char* field, size_t size)
{
    size_t n = 0;
    while (n < size && field[n])
        ++n;
    return std::string(field, n);
}

std::string TextOrEmpty(const char* text) { return text ? text : ""; }

enum : int { kLampFirst = 1033, kLampLast = 1036 };

} // namespace

CDevView::CDevView(QWidget* parent) : QFrame(parent), vccSource(&kNoSupplyValue), vppSource(&kNoSupplyValue)
{
    setObjectName(QStringLiteral("103"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAutoFillBackground(true);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    const QColor value = DevViewValueColour();
    auto pair = [&](int row, int column, int span, const char* label, int labelId, int valueId, const QColor& colour) {
        grid->addWidget(AddLabel(labelId, label), row, column, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(AddValue(valueId, colour), row, column + 1, 1, span);
    };
    pair(0, 0, 3, "Device : ", 0, 1179, DevViewDeviceColour());
    pair(0, 4, 3, "Adapter : ", 0, 1180, value);
    pair(1, 0, 1, "Type : ", 0, 1181, value);
    pair(1, 2, 1, "Pin : ", 0, 1182, value);
    pair(1, 4, 1, "Size : ", 1170, 1189, value);
    pair(1, 6, 1, "Check Sum : ", 1249, 1186, value);
    pair(2, 0, 1, "VCC : ", 1173, 1187, value);
    pair(2, 2, 1, "VPP : ", 1174, 1188, value);
    pair(2, 4, 1, "Manufacture Code : ", 1190, 1183, value);
    pair(2, 6, 1, "Device Code : ", 1178, 1184, value);
    pair(3, 0, 7, "File : ", 0, 1171, value);
    pair(4, 0, 7, "Note : ", 0, 1172, DevViewNoteColour());
    pair(5, 0, 1, " Current Count", 0, 1027, value);
    pair(5, 2, 1, "Target Count", 0, 1028, value);
    pair(5, 4, 1, "Current Failure", 0, 1029, value);
    pair(5, 6, 1, "Max Failure", 0, 1030, value);
    for (int column : {1, 3, 5, 7})
        grid->setColumnStretch(column, 1);
    // The status lamps of the template: hidden, never shown.
    for (int id = kLampFirst; id <= kLampLast; ++id)
        AddValue(id, value)->hide();
}

CDevView::~CDevView()
{
    if (DeviceView == this)
        DeviceView = nullptr;
}

CColorStatic* CDevView::AddValue(int id, const QColor& colour)
{
    auto* field = new CColorStatic(this);
    field->setObjectName(QString::number(id));
    field->textColour = colour;
    field->SetBackColour(palette().color(QPalette::Button));
    // Long texts (a deep file path) are cut at the pane's edge, never widen the window.
    field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    field->setMinimumWidth(40);
    field->setTextFormat(Qt::PlainText);
    controls_.insert(id, field);
    return field;
}

QLabel* CDevView::AddLabel(int id, const char* text)
{
    auto* label = new QLabel(QString::fromLatin1(text), this);
    label->setTextFormat(Qt::PlainText);
    if (id) {
        label->setObjectName(QString::number(id));
        controls_.insert(id, label);
    }
    return label;
}

void CDevView::SetText(int id, const std::string& text)
{
    if (QLabel* control = controls_.value(id, nullptr))
        control->setText(QString::fromStdString(text));
}

void CDevView::SetDeviceInfo(const DeviceSelection* sel, const TDev* def)
{
    selection = sel;
    definition = def;
    if (sel) {
        deviceText = FieldText(sel->vendorName, sizeof sel->vendorName) + " "
                     + FieldText(sel->deviceName, sizeof sel->deviceName);
        adapterText = TextOrEmpty(AdapterName(sel->adapterIndex));
        typeText = TextOrEmpty(DeviceTypeText(sel->deviceType));
        noteText = TextOrEmpty(ShortNote(sel->noteIndex));
        // An index outside the table shows the device's own codes.
        const IdCodeRow* row = sel->idCodeIndex ? IdCodeRowAt(sel->idCodeIndex) : nullptr;
        if (!row) {
            manCodeText = Format("%04Xh", sel->manufacturerCode);
            devCodeText = Format("%04Xh", sel->deviceCode);
            manCaption = "Man. Code : ";
            devCaption = "Dev. Code : ";
        } else {
            manCodeText = Format("%04Xh", row->codes[0]);
            devCodeText = Format("%04Xh", row->codes[1]);
            manCaption = Format("%s : ", TextOrEmpty(IdCodeCaption(0)).c_str());
            devCaption = Format("%s : ", TextOrEmpty(IdCodeCaption(1)).c_str());
        }
    }
    if (def && def->pinCode)
        pinText = Format("%d", static_cast<int>(static_cast<int8_t>(def->pinCode->pinCount)));
    SetChecksum(checksum);
    update();
}

void CDevView::SetChecksum(uint32_t value)
{
    checksum = value;
    checksumText = Format("%08Xh", value);
}

void CDevView::SetSupplySources(int32_t* const* vcc, int32_t* const* vpp)
{
    vccSource = vcc ? vcc : &kNoSupplyValue;
    vppSource = vpp ? vpp : &kNoSupplyValue;
    sourceGroup_ = theDeviceGroup;
}

void CDevView::ForgetDeviceGroup()
{
    vccSource = &kNoSupplyValue;
    vppSource = &kNoSupplyValue;
    sourceGroup_ = nullptr;
    selection = nullptr;
    definition = nullptr;
}

int32_t CDevView::SupplyValue(int32_t* const* source) const
{
    // Sources bound by a group are valid only while that group is the current one.
    if (source != &kNoSupplyValue && (!sourceGroup_ || sourceGroup_ != theDeviceGroup))
        return 0;
    return source && *source ? **source : 0;
}

void CDevView::OnPaint()
{
    SetText(1179, deviceText);
    SetText(1180, adapterText);
    auto* file = static_cast<CColorStatic*>(Control(1171));
    bool userInput = bufferEdited && fileName == "No File";
    SetText(1171, userInput ? std::string("User Input") : fileName);
    QColor fileColour = userInput ? DevViewNoteColour() : DevViewValueColour();
    if (file->textColour != fileColour) {
        file->textColour = fileColour;
        file->update();
    }
    SetText(1172, noteText);
    SetText(1181, typeText);
    SetText(1182, pinText);
    SetText(1186, checksumText);

    SetText(1170, "Size : ");
    SetText(1189, sizeText);
    SetText(1190, manCaption);
    SetText(1183, manCodeText);
    SetText(1178, devCaption);
    SetText(1184, devCodeText);

    int32_t vcc = SupplyValue(vccSource);
    if (vcc > 0)
        vccText = Format("%2.2fV", static_cast<float>(vcc) / 1000);
    SetText(1173, "VCC : ");
    SetText(1187, vccText);
    // Each control gets its final text once: a label whose text changes asks for a repaint
    // of the view beneath it, so clearing and refilling would paint the view for ever.
    int32_t vpp = SupplyValue(vppSource);
    if (vpp > 0)
        vppText = Format("%2.2fV", static_cast<float>(vpp) / 1000);
    SetText(1174, vpp > 0 ? "VPP : " : "");
    SetText(1188, vpp > 0 ? vppText : "");

    SetText(1027, Format(": %d", theSystemState.currentCount));
    SetText(1028, Format(": %d", theSystemState.targetCount));
    SetText(1029, Format(": %d", theSystemState.failureCount));
    SetText(1030, Format(": %d", theSystemState.maxFailures));

    uint8_t indicator = theSystemState.indicatorState;
    theSystemState.lampCode = indicator <= LAMP_TextGrey ? static_cast<uint8_t>(9 + indicator) : 17;
    auto* lamp = static_cast<CColorStatic*>(Control(kLampFirst));
    lamp->setText(QStringLiteral("0"));
    QColor lampColour = Qt::white;
    switch (theSystemState.lampCode) {
    case 10:
    case 14: lampColour = QColor(0, 128, 0); break;
    case 11:
    case 15: lampColour = QColor(255, 0, 0); break;
    default: break;
    }
    if (lamp->backColour != lampColour)
        lamp->SetBackColour(lampColour);
}

void CDevView::RedrawNow()
{
    update();
    repaint();
}

void CDevView::paintEvent(QPaintEvent* event)
{
    OnPaint();
    QFrame::paintEvent(event);
}

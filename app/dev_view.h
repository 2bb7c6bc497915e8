// The device information view below the message log: the chosen device, its adapter,
// type, pins, size, checksum, supplies, codes, data file, note and the statistics counters.
// Writers change the members and then call RedrawNow(): long operations run inside their
// command handler, so the view must repaint at once.
#pragma once
#include "engine/groups/device_group.h"
#include "devlib/device_selection.h"

#include <QFrame>
#include <QHash>

#include <cstdint>
#include <string>

class CColorStatic;
class QLabel;
class TDev;

class CDevView : public QFrame {
    Q_OBJECT
public:
    explicit CDevView(QWidget* parent = nullptr);
    ~CDevView() override;

    // Stores both pointers and fills the device, adapter, type, note, pin, code and
    // checksum texts from them, then invalidates the view.
    void SetDeviceInfo(const DeviceSelection* selection, const TDev* definition);
    // Where the current group keeps its supply values (pointers to the pointers its VCC
    // and VPP variables are bound to). They are read only while that group is still
    // theDeviceGroup.
    void SetSupplySources(int32_t* const* vcc, int32_t* const* vpp);
    // Lets go of everything that belongs to the current group (before it is deleted).
    void ForgetDeviceGroup();
    // Stores the checksum and fills its text.
    void SetChecksum(uint32_t value);
    // Writes every text into its control (what the paint does first).
    void OnPaint();
    // Invalidates and repaints at once.
    void RedrawNow();

    // The control of an id of the form (a colour static or a label); null for others.
    QLabel* Control(int id) const { return controls_.value(id, nullptr); }

    const DeviceSelection* selection = nullptr;
    const TDev* definition = nullptr;
    std::string fileName;
    std::string deviceText = "None";
    std::string adapterText = "None";
    std::string noteText = "No Note";
    std::string typeText = "None";
    std::string pinText = "None";
    std::string checksumText = "None";
    std::string sizeText = "None";
    std::string manCodeText = "None";
    std::string devCodeText = "None";
    std::string manCaption = "Man. Code : ";
    std::string devCaption = "Dev. Code : ";
    std::string vccText = "None";
    std::string vppText = "None";
    uint32_t checksum = 0;
    uint64_t deviceSize = 0;
    int32_t* const* vccSource;
    int32_t* const* vppSource;
    int bufferEdited = 0;
    int displayMode = 0;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CColorStatic* AddValue(int id, const QColor& colour);
    QLabel* AddLabel(int id, const char* text);
    void SetText(int id, const std::string& text);
    int32_t SupplyValue(int32_t* const* source) const;

    QHash<int, QLabel*> controls_;
    TProgramableDevGroup* sourceGroup_ = nullptr; // the group the supply sources belong to
};

// The device view pane of the main frame; null while there is none.
extern CDevView* DeviceView;

// The value colours of the view.
QColor DevViewValueColour();  // RGB(90,90,110)
QColor DevViewNoteColour();   // RGB(0,255,255)
QColor DevViewDeviceColour(); // RGB(0,0,255)

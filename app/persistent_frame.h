// A main window that opens where it was closed: the first activation restores the stored
// placement (WindowPlacementSection of the profile) and the toolbar state, closing the
// window stores them again.
#pragma once
#include <QMainWindow>

class QSettings;

// The application's profile: company key "Veltronix Dedozuvod Corp.", profile "XQVR720".
QSettings* NewProfileSettings(QObject* parent = nullptr);

class CPersistentFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CPersistentFrame(QWidget* parent = nullptr);

    // Shows the window; the first call restores the placement.
    void ActivateFrame();
    // Stores the placement and the toolbar state.
    void SavePlacement();

    int firstActivation = 1;

protected:
    void closeEvent(QCloseEvent* event) override;
};

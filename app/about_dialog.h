// The About box: product text with the version line, the stored texts, and the driver and
// machine texts of the system state.
#pragma once
#include <QDialog>

#include <string>

class QWidget;

struct AboutTexts {
    std::string title;       // "About " + product text
    std::string productLine; // control 1000
    std::string text2, text3, text4, text5;
    std::string driverVersion, machineInfo;
};

// osLabelVariant picks the version line; every "2012" of stored text 3 becomes `year`.
AboutTexts BuildAboutTexts(int osLabelVariant, int year, const std::string& driverVersion,
                           const std::string& machineInfo);
// Second lines naming the running system (under the product line) and the bridge in use
// (under the driver version, or in its place when there is none).
void AddRunningSystem(AboutTexts& texts, const std::string& system, const std::string& bridge);

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    CAboutDlg(const AboutTexts& texts, QWidget* parent = nullptr);
};

// Fills the box from the system state and the local year and runs it modally.
void RunAboutBox(QWidget* parent);

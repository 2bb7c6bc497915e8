#include "app/about_dialog.h"

#include "app/app_texts.h"
#include "core/system_state.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdio>
#include <ctime>

AboutTexts BuildAboutTexts(int osLabelVariant, int year, const std::string& driverVersion,
                           const std::string& machineInfo)
{
    AboutTexts t;
    std::string product = ProductNameText();
    char line[128];
    std::snprintf(line, sizeof line,
                  osLabelVariant ? " for Windows 7/8.1/10 Ver. %1.2f.%02d" : " for Windows XP/7/8.1/10 Ver. %1.2f.%02d",
                  5.5, 0);
    t.title = "About " + product;
    t.productLine = product + line;
    t.text2 = AboutStoredText(2);
    t.text3 = AboutStoredText(3);
    std::string yearText = std::to_string(year);
    for (size_t pos = t.text3.find("2012"); pos != std::string::npos; pos = t.text3.find("2012", pos + yearText.size()))
        t.text3.replace(pos, 4, yearText);
    t.text4 = AboutStoredText(4);
    t.text5 = AboutStoredText(5);
    t.driverVersion = driverVersion;
    t.machineInfo = machineInfo;
    return t;
}

void AddRunningSystem(AboutTexts& texts, const std::string& system, const std::string& bridge)
{
    if (!system.empty())
        texts.productLine += "\nRunning on " + system;
    const std::string used = bridge.empty() ? "USB bridge: none (demo mode)" : bridge;
    texts.driverVersion = texts.driverVersion.empty() ? used : texts.driverVersion + "\n" + used;
}

CAboutDlg::CAboutDlg(const AboutTexts& texts, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromStdString(texts.title));
    auto* outer = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    outer->addWidget(icon);
    auto* column = new QVBoxLayout;
    outer->addLayout(column);
    const std::string* lines[] = {&texts.productLine, &texts.text2, &texts.text3,         nullptr,
                                  &texts.text4,       &texts.text5, &texts.driverVersion, &texts.machineInfo};
    const char* names[] = {"text1000", "text1241", "text1242", "text1243",
                           "text1244", "text1345", "text1246", "text1347"};
    for (size_t i = 0; i < 8; ++i) {
        auto* label = new QLabel(lines[i] ? QString::fromStdString(*lines[i]) : QString(), this);
        label->setObjectName(QString::fromLatin1(names[i]));
        column->addWidget(label);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    column->addWidget(buttons);
}

void RunAboutBox(QWidget* parent)
{
    int year = 0;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now != std::time_t(-1) && localtime_r(&now, &local))
        year = local.tm_year + 1900;
    AboutTexts texts = BuildAboutTexts(theSystemState.osLabelVariant, year, theSystemState.driverVersionText,
                                       theSystemState.machineInfoText);
    AddRunningSystem(texts, theSystemState.osDescription, theSystemState.bridgeText);
    CAboutDlg box(texts, parent);
    box.exec();
}

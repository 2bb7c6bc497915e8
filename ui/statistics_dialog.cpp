#include "ui/statistics_dialog.h"

#include "ui/dialog_common.h"
#include "ui/dialog_owner.h"

#include "ui/exchange.h"

#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

struct CounterField {
    int id;
    int upDownId;
    const char* label;
    uint32_t CSConfig::*member;
};

// The order here is both the row order on screen and the order of checking on OK, where the first
// refused field ends the save.
const CounterField kFields[4] = {
    {1033, 1051, "Current Count ", &CSConfig::currentCount},
    {1035, 1052, "Target Count ", &CSConfig::targetCount},
    {1037, 1053, "Current Failure ", &CSConfig::failureCount},
    {1038, 1054, "Max. Failure ", &CSConfig::maxFailures},
};

} // namespace

CUpDown::CUpDown(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton;
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton;
    down->setArrowType(Qt::DownArrow);
    layout->addWidget(up);
    layout->addWidget(down);
    connect(up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CUpDown::SetRange(int lower, int upper)
{
    lower_ = lower;
    upper_ = upper;
}

void CUpDown::Step(int delta)
{
    if (!buddy_)
        return;
    bool ok = false;
    long long v = buddy_->text().toLongLong(&ok);
    // An empty or unreadable field counts as the lower bound before the step: with a bound of 0,
    // up gives 1 and down stays at 0.
    if (!ok)
        v = lower_;
    // Either arrow pulls a typed number outside the range to its nearer end: with an upper bound
    // of 16959, 20000 becomes 16959.
    v = std::clamp<long long>(v + delta, lower_, upper_);
    // Buddy-integer without thousands separators.
    buddy_->setText(QString::number(v));
}

CSConfig::CSConfig(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("106"));
    setWindowTitle(QStringLiteral("Statistic Configuration"));
    setFont(QFont(QStringLiteral("Verdana"), 10));

    auto* grid = new QGridLayout;
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(kFields[i].label)), i, 0);
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::number(kFields[i].id));
        edit->setValidator(digits);
        edit->setAlignment(Qt::AlignRight);
        grid->addWidget(edit, i, 1);
        auto* upDown = new CUpDown;
        upDown->setObjectName(QString::number(kFields[i].upDownId));
        grid->addWidget(upDown, i, 2);
    }

    auto* alarmGroup = new QGroupBox(QStringLiteral("Statistic Alarm"));
    auto* alarmRow = new QHBoxLayout(alarmGroup);
    disable_ = new QRadioButton(QStringLiteral("Disable"));
    disable_->setObjectName(QStringLiteral("1048"));
    enable_ = new QRadioButton(QStringLiteral("Enable"));
    enable_->setObjectName(QStringLiteral("1025"));
    alarmRow->addWidget(disable_);
    alarmRow->addWidget(enable_);
    connect(disable_, &QRadioButton::clicked, this, [this] { alarm = 0; });
    connect(enable_, &QRadioButton::clicked, this, [this] { alarm = 1; });

    auto* buttons = new QHBoxLayout;
    auto* reset = new QPushButton(QStringLiteral("Reset"));
    reset->setObjectName(QStringLiteral("1034"));
    reset->setAutoDefault(false);
    buttons->addWidget(reset);
    qv::dialogs::AddOkCancel(this, buttons);
    connect(reset, &QPushButton::clicked, this, &CSConfig::OnReset);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(alarmGroup);
    layout->addLayout(buttons);
}

bool CSConfig::DoDataExchange(bool save)
{
    CDataExchange dx(this, save);
    for (const CounterField& f : kFields) {
        uint32_t& value = this->*f.member;
        ExchangeDecimalField(dx, f.id, value);
        if (dx.failed)
            return false;
        // Checked after the member is written, so a refused save can leave members changed, though
        // never the caller's values. 500000 passes and 500001 is refused; loading skips this
        // check.
        if (save && value > kStatisticsMaxCount) {
            char text[64];
            std::snprintf(text, sizeof text, "Value must be in the range %d to %d.", 0,
                          static_cast<int>(kStatisticsMaxCount));
            ShowExchangeBox(ExchangeBox::Warning, text);
            dx.Fail();
            return false;
        }
    }
    return true;
}

void CSConfig::OnInitDialog()
{
    DoDataExchange(false);
    for (const CounterField& f : kFields) {
        auto* upDown = findChild<CUpDown*>(QString::number(f.upDownId));
        upDown->SetBuddy(findChild<QLineEdit*>(QString::number(f.id)));
        upDown->SetRange(0, kUpDownMax);
    }
    (alarm == 1 ? enable_ : disable_)->setChecked(true);
}

void CSConfig::showEvent(QShowEvent* event)
{
    // Loads once, so showing the dialog again keeps what was typed.
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CSConfig::OnReset()
{
    // Reloading every field also drops unsaved typing in the other two: a target of 10 edited to
    // 50 shows 10 again.
    currentCount = 0;
    failureCount = 0;
    DoDataExchange(false);
}

void CSConfig::accept()
{
    if (DoDataExchange(true))
        QDialog::accept();
}

int RunStatisticsDialog(StatisticsValues& values)
{
    CSConfig dialog(qv::dialogs::DialogOwner());
    dialog.currentCount = static_cast<uint32_t>(values.currentCount);
    dialog.targetCount = static_cast<uint32_t>(values.targetCount);
    dialog.failureCount = static_cast<uint32_t>(values.failureCount);
    dialog.maxFailures = static_cast<uint32_t>(values.maxFailures);
    dialog.alarm = values.statisticsEnabled;
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    values.currentCount = static_cast<int32_t>(dialog.currentCount);
    values.targetCount = static_cast<int32_t>(dialog.targetCount);
    values.failureCount = static_cast<int32_t>(dialog.failureCount);
    values.maxFailures = static_cast<int32_t>(dialog.maxFailures);
    values.statisticsEnabled = static_cast<uint16_t>(dialog.alarm);
    return 1;
}

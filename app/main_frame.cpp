#include "app/main_frame.h"

#include "app/about_dialog.h"
#include "app/commands.h"
#include "app/dev_view.h"
#include "app/msg_log.h"
#include "app/toolbar_icons.h"
#include "ui/dialog_owner.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString MenuTextOnly(const std::string& text)
{
    QString s = QString::fromStdString(text);
    int tab = s.indexOf('\t');
    return tab < 0 ? s : s.left(tab);
}

} // namespace

CMainFrame::CMainFrame(QWidget* parent) : CPersistentFrame(parent)
{
    BuildToolBar();
    BuildStatusBar();
    BuildPanes();
    // Every key works through its action, whether or not a menu shows it.
    size_t count = 0;
    const Accelerator* keys = AcceleratorTable(&count);
    for (size_t i = 0; i < count; ++i)
        addAction(Action(keys[i].id));
    UpdateCommandStates();
    // Dialogs and boxes with no open dialog to sit on open over this window.
    qv::dialogs::SetMainDialogOwner(this);
}

CMainFrame::~CMainFrame()
{
    if (qv::dialogs::MainDialogOwner() == this)
        qv::dialogs::SetMainDialogOwner(nullptr);
    if (LogView == log_)
        LogView = nullptr;
    if (DeviceView == deviceView_)
        DeviceView = nullptr;
}

QAction* CMainFrame::Action(uint16_t id)
{
    auto it = actions_.find(id);
    if (it != actions_.end())
        return *it;
    auto* action = new QAction(this);
    action->setData(id);
    const CommandInfo* info = FindCommand(id);
    if (info) {
        if (info->menuText)
            action->setText(MenuTextOnly(info->menuText));
        action->setStatusTip(QString::fromLatin1(info->prompt));
        action->setToolTip(QString::fromLatin1(info->toolTip));
    }
    size_t count = 0;
    const Accelerator* keys = AcceleratorTable(&count);
    QList<QKeySequence> shortcuts; // the accelerator first: the menu shows it
    for (size_t i = 0; i < count; ++i)
        if (keys[i].id == id)
            shortcuts = {QKeySequence(QString::fromLatin1(keys[i].key))};
    for (const Accelerator& alias : DesktopKeyAliases())
        if (alias.id == id)
            shortcuts << QKeySequence(QString::fromLatin1(alias.key));
    action->setShortcuts(shortcuts);
    action->setShortcutContext(Qt::WindowShortcut);
    if (id == ID_OPTIONS_LAST_STATE) {
        action->setCheckable(true);
        action->setChecked(enableLastState_ != 0);
    }
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    actions_.insert(id, action);
    return action;
}

void CMainFrame::BuildToolBar()
{
    toolBar_ = addToolBar(QStringLiteral("Standard"));
    toolBar_->setObjectName(QStringLiteral("MainToolBar"));
    toolBar_->setIconSize(QSize(32, 32));
    toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
    size_t count = 0;
    const uint16_t* layout = ToolbarLayout(&count);
    for (size_t i = 0; i < count; ++i) {
        if (!layout[i]) {
            toolBar_->addSeparator();
            continue;
        }
        QAction* action = Action(layout[i]);
        action->setIcon(ToolbarIcon(layout[i]));
        toolBar_->addAction(action);
    }
}

void CMainFrame::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    demoSign_ = new QLabel(QStringLiteral("Demo mode"), bar);
    demoSign_->setObjectName(QStringLiteral("demoSign"));
    demoSign_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    demoSign_->setToolTip(QStringLiteral("No programmer attached: operations run in demo mode"));
    bar->addPermanentWidget(demoSign_);
    demoSign_->hide();
    for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
        auto* label = new QLabel(QString::fromLatin1(indicator), bar);
        label->setEnabled(false); // key lock states are not read
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        bar->addPermanentWidget(label);
    }
    bar->showMessage(QStringLiteral("Ready"));
}

void CMainFrame::SetDemoSign(bool on) { demoSign_->setVisible(on); }

// isHidden reports the sign's own setting; isVisible would also be false while the window itself
// is not shown.
bool CMainFrame::DemoSignShown() const { return !demoSign_->isHidden(); }

void CMainFrame::BuildPanes()
{
    splitter_ = new QSplitter(Qt::Vertical, this);
    log_ = new CMsgLog(splitter_);
    deviceView_ = new CDevView(splitter_);
    splitter_->addWidget(log_);
    splitter_->addWidget(deviceView_);
    splitter_->setSizes({262, 148});
    setCentralWidget(splitter_);
    LogView = log_;
    DeviceView = deviceView_;
}

void CMainFrame::SetMenu(const MenuModel& menu, const MenuState& state, int enableLastState)
{
    menu_ = menu;
    state_ = state;
    enableLastState_ = enableLastState;
    QMenuBar* bar = menuBar();
    // A menu command may be what rebuilds the menus: the old menus leave the bar now and
    // are deleted once the event that triggered it is done.
    for (QMenu* m : menus_) {
        bar->removeAction(m->menuAction());
        m->deleteLater();
    }
    menus_.clear();
    for (const MenuDrop& drop : menu_.drops) {
        auto* m = new QMenu(QString::fromStdString(drop.title), bar);
        for (const MenuItem& item : drop.items) {
            if (item.IsSeparator()) {
                m->addSeparator();
                continue;
            }
            QAction* action = Action(item.id);
            action->setText(MenuTextOnly(item.text));
            m->addAction(action);
        }
        bar->addMenu(m);
        menus_.push_back(m);
    }
    UpdateCommandStates();
}

bool CMainFrame::Enabled(uint16_t id) const
{
    if (operationRunning_ && !CommandRunsDuringOperation(id))
        return false;
    return CommandEnabled(id, state_.capabilities, state_.hasConfiguration);
}

void CMainFrame::SetOperationRunning(bool running)
{
    operationRunning_ = running;
    UpdateCommandStates();
}

void CMainFrame::UpdateCommandStates()
{
    for (auto it = actions_.begin(); it != actions_.end(); ++it)
        it.value()->setEnabled(Enabled(it.key()));
    if (QAction* last = actions_.value(ID_OPTIONS_LAST_STATE))
        last->setChecked(enableLastState_ != 0);
}

void CMainFrame::RunCommand(uint16_t id)
{
    if (!Enabled(id))
        return;
    switch (id) {
    case ID_APP_EXIT: close(); return;
    case ID_APP_ABOUT: RunAboutBox(this); return;
    default: break;
    }
    if (onCommand)
        onCommand(id);
    UpdateCommandStates();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (operationRunning_) {
        event->ignore();
        return;
    }
    if (onClose)
        onClose();
    CPersistentFrame::closeEvent(event);
}

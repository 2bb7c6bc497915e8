// The main window: toolbar, status bar and a splitter with the message log above the
// device view. Commands from the menus, the toolbar and the keys arrive as command ids.
#pragma once
#include "app/menu_model.h"
#include "app/persistent_frame.h"

#include <QHash>

#include <functional>

class CDevView;
class CMsgLog;
class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;

class CMainFrame : public CPersistentFrame {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Shows the menu and applies the update rules for the family's state.
    void SetMenu(const MenuModel& menu, const MenuState& state, int enableLastState);
    void UpdateCommandStates();
    void SetEnableLastState(int enabled)
    {
        enableLastState_ = enabled;
        UpdateCommandStates();
    }

    QAction* Action(uint16_t id); // the one action of a command, made on first use
    CMsgLog* LogPane() const { return log_; }
    QSplitter* Splitter() const { return splitter_; }
    QToolBar* ToolBar() const { return toolBar_; }
    const MenuModel& Menu() const { return menu_; }

    // While a device operation runs inside its handler the window stays live: every
    // command but About and Enable Last State is disabled (menus, toolbar and keys), and
    // closing is refused.
    void SetOperationRunning(bool running);
    bool OperationRunning() const { return operationRunning_; }
    // A status-bar pane "Demo mode", shown only while no programmer is attached.
    void SetDemoSign(bool on);
    bool DemoSignShown() const;

    // Commands the frame does not carry out itself (all but Exit and About).
    std::function<void(uint16_t)> onCommand;
    // Runs before the window closes (the last-state save).
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildToolBar();
    void BuildStatusBar();
    void BuildPanes();
    void RunCommand(uint16_t id);
    bool Enabled(uint16_t id) const;

    QHash<uint16_t, QAction*> actions_;
    QList<QMenu*> menus_;
    MenuModel menu_;
    MenuState state_;
    int enableLastState_ = 1;
    CMsgLog* log_ = nullptr;
    CDevView* deviceView_ = nullptr;
    bool operationRunning_ = false;
    QSplitter* splitter_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QLabel* demoSign_ = nullptr;
};

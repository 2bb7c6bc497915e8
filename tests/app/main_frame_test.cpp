/*
 * Builds a real CMainFrame and checks it from outside, first as constructed and then after a menu
 * model and state are handed to it. The second test runs the frame through activation and closing
 * against a prepared profile, then reads back what closing wrote. Both tests call TestApp() before
 * creating the frame, since Qt widgets need a live QApplication. The profile and the global
 * WindowPlacementSection outlast a test, so the second test clears the first before use and the
 * second at its end.
 */
#include "app/commands.h"
#include "app/main_frame.h"
#include "app/msg_log.h"
#include "app/window_placement.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QSettings>
#include <QSplitter>
#include <QToolBar>

#include <cstring>
#include <memory>

// Defined in msg_log_test.cpp, so both files must be linked into the same test program.
QApplication& TestApp();

namespace {

TEST(CMainFrame, ToolbarPanesAndMenus)
{
    TestApp();
    CMainFrame frame;
    EXPECT_EQ(LogView, frame.LogPane());

    std::vector<uint16_t> ids;
    for (QAction* a : frame.ToolBar()->actions()) {
        // A separator is recorded as 0, the same mark ToolbarLayout uses, so the two lists compare
        // position by position.
        ids.push_back(a->isSeparator() ? 0 : a->data().toUInt());
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->icon().isNull());
        }
    }
    size_t n = 0;
    const uint16_t* layout = ToolbarLayout(&n);
    EXPECT_EQ(ids, std::vector<uint16_t>(layout, layout + n));
    EXPECT_EQ(frame.ToolBar()->iconSize(), QSize(32, 32));
    EXPECT_FALSE(frame.Action(ID_DEVICE_SELECT)->isEnabled());
    EXPECT_FALSE(frame.Action(ID_DEVICE_EDIT_VIEW)->isEnabled());
    EXPECT_FALSE(frame.Action(ID_DEVICE_READ)->isEnabled());
    EXPECT_TRUE(frame.Action(ID_DEVICE_CHANGE)->isEnabled());
    EXPECT_EQ(frame.Action(ID_FILE_SAVE)->statusTip(), "Save the memory buffer to a file");
    EXPECT_EQ(frame.Action(ID_FILE_SAVE)->shortcut(), QKeySequence("Alt+S"));
    // The desktop's keys come second; no accelerator uses them.
    const struct {
        uint16_t id;
        const char* part;
        const char* desktop;
    } aliases[] = {
        {ID_FILE_LOAD, "Alt+L", "Ctrl+O"}, {ID_FILE_SAVE, "Alt+S", "Ctrl+S"}, {ID_APP_EXIT, "Alt+X", "Ctrl+Q"}};
    for (const auto& a : aliases)
        EXPECT_EQ(frame.Action(a.id)->shortcuts(), (QList<QKeySequence>{QKeySequence(a.part), QKeySequence(a.desktop)}))
            << a.desktop;
    EXPECT_EQ(frame.Action(ID_DEVICE_READ)->shortcuts(), QList<QKeySequence>{QKeySequence("Alt+R")});

    ASSERT_EQ(frame.Splitter()->count(), 2);
    EXPECT_EQ(frame.Splitter()->widget(0), frame.LogPane());
    EXPECT_EQ(frame.Splitter()->orientation(), Qt::Vertical);

    MenuModel menu = LoadMenuResource();
    MenuState state;
    // Before this the frame had Read disabled. The word 0x200 | 0x800 lets Read in but not Verify,
    // which the checks after SetMenu tell apart.
    RebuildMenu(menu, state, true, 0x200 | 0x800, false);
    frame.SetMenu(menu, state, 1);
    EXPECT_EQ(frame.menuBar()->actions().size(), 6);
    EXPECT_TRUE(frame.Action(ID_DEVICE_READ)->isEnabled());
    EXPECT_FALSE(frame.Action(ID_DEVICE_VERIFY)->isEnabled());
    EXPECT_TRUE(frame.Action(ID_OPTIONS_LAST_STATE)->isChecked());
    frame.SetEnableLastState(0);
    EXPECT_FALSE(frame.Action(ID_OPTIONS_LAST_STATE)->isChecked());

    std::vector<uint16_t> ran;
    frame.onCommand = [&ran](uint16_t id) { ran.push_back(id); };
    frame.Action(ID_DEVICE_READ)->trigger();
    frame.Action(ID_DEVICE_SELECT)->trigger(); // disabled: nothing
    EXPECT_EQ(ran, std::vector<uint16_t>({ID_DEVICE_READ}));
}

TEST(CMainFrame, ClosingStoresThePlacementOfTheSection)
{
    TestApp();
    std::strcpy(WindowPlacementSection, "AB0102030405");
    {
        std::unique_ptr<QSettings> s(NewProfileSettings());
        s->clear();
        // The numbers are decimal, in the order left, top, right, bottom: 640 - 40 gives the width
        // 600 and 530 - 30 the height 500 expected below.
        s->setValue("AB0102030405/Rect", "0040 0030 0640 0530");
        s->sync();
    }
    {
        CMainFrame frame;
        bool closed = false;
        frame.onClose = [&closed] { closed = true; };
        frame.ActivateFrame();
        EXPECT_EQ(frame.firstActivation, 0);
        EXPECT_EQ(frame.normalGeometry().width(), 600);
        EXPECT_EQ(frame.normalGeometry().height(), 500);
        frame.close();
        EXPECT_TRUE(closed);
    }
    std::unique_ptr<QSettings> s(NewProfileSettings());
    ScreenRect r;
    ASSERT_EQ(ParsePlacementRect(s->value("AB0102030405/Rect").toString().toStdString(), r), 1);
    EXPECT_EQ(r.right - r.left, 600);
    EXPECT_EQ(r.bottom - r.top, 500);
    EXPECT_EQ(s->value("AB0102030405/icon").toInt(), 0);
    EXPECT_EQ(s->value("AB0102030405/max").toInt(), 0);
    // Empties the global section name so that a later test does not pick up this one.
    WindowPlacementSection[0] = 0;
}

} // namespace

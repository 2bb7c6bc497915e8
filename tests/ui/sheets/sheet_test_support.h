// Shared pieces of the sheet tests: the state a set maps to, the modal sheets driven from
// inside their own event loop, and control positions in page coordinates.
#pragma once
#include "core/system_state.h"
#include "devlib/config_state.h"
#include "tests/ui/dialogs/dialog_test_support.h"
#include "ui/sheet_dialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace sheettest {

// The ConfigState and ConfigDescriptor configuration set `id` maps to.
inline ConfigState MappedState(uint16_t id, ConfigDescriptor& descriptor)
{
    const SystemState saved = theSystemState;
    theSystemState.configSetId = id;
    theSystemState.configIsOptionSet = id >= 1 && id <= 9999 ? 1 : 0;
    SelectMappedConfiguration();
    EXPECT_NE(theConfigState, nullptr) << id;
    ConfigState state{};
    if (theConfigState && theConfigDescriptor) {
        state = *theConfigState;
        descriptor = *theConfigDescriptor;
    }
    ClearMappedConfiguration();
    theSystemState = saved;
    return state;
}

// Runs `open` (which shows a modal sheet) with `act` working on the sheet once it is open.
inline int WithSheet(const std::function<int()>& open, const std::function<void(COptionsDialog&)>& act)
{
    QTimer::singleShot(0, [act] {
        auto* sheet = qobject_cast<COptionsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        act(*sheet);
        if (sheet->isVisible())
            sheet->reject();
    });
    return open();
}

inline void PressOk(COptionsDialog& sheet) { dlgtest::Child<QPushButton>(sheet, 1)->click(); }
inline void PressCancel(COptionsDialog& sheet) { dlgtest::Child<QPushButton>(sheet, 2)->click(); }

// The widget's rectangle in the coordinates of `page`.
inline QRect InPage(const QWidget* w, const QWidget* page) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); }

} // namespace sheettest

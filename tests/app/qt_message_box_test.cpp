// The program's message boxes open over the main frame, also when the window manager has
// made no window active.
#include "app/main_frame.h"
#include "app/qt_message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

QApplication& TestApp();

namespace {

// Closes the box the next event loop shows and tells its parent.
void CloseTheBoxLater(QWidget*& parent)
{
    QTimer::singleShot(0, [&parent] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                EXPECT_EQ(QApplication::activeModalWidget(), box);
                parent = box->parentWidget();
                box->done(QMessageBox::Ok);
            }
    });
}

TEST(QtMessageBoxSink, TheBoxBelongsToTheMainFrameWithNoWindowActive)
{
    TestApp();
    CMainFrame frame;
    frame.show();
    QWidget elsewhere; // takes the activation, then leaves none
    elsewhere.show();
    QApplication::processEvents();
    elsewhere.hide();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), nullptr);

    QtMessageBoxSink sink;
    QWidget* parent = nullptr;
    CloseTheBoxLater(parent);
    EXPECT_EQ(sink.Show(BoxIcon::Error, BoxButtons::Ok, "Cannot open the file !"), IDOK);
    EXPECT_EQ(parent, &frame);
}

} // namespace

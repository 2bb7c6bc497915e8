// Shared pieces of the dialog tests: the application object, child lookup by control id,
// the exchange boxes shown and a saved SystemState.
#pragma once
#include "core/system_state.h"
#include "ui/exchange.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace dlgtest {

// Made on first use and never destroyed: destroying it among the static destructors
// crashes Qt once an input device exists (any key event makes one).
inline QApplication& App()
{
    static int argc = 1;
    static char name[] = "ui_dialogs_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

template <class T>
T* Child(const QWidget& w, int id)
{
    T* c = w.findChild<T*>(QString::number(id));
    EXPECT_NE(c, nullptr) << id;
    return c;
}

struct Boxes {
    Boxes()
    {
        SetExchangeBoxHandler([this](ExchangeBox kind, const std::string& text) { shown.push_back({kind, text}); });
    }
    ~Boxes() { SetExchangeBoxHandler(nullptr); }
    std::vector<std::pair<ExchangeBox, std::string>> shown;
};

// Every test starts from a fresh SystemState and leaves none of its changes behind.
class DialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        App();
        saved_ = theSystemState;
        theSystemState = SystemState();
    }
    void TearDown() override { theSystemState = saved_; }

    static QImage Render(QWidget& w)
    {
        QImage image(w.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        w.render(&image);
        return image;
    }

private:
    SystemState saved_;
};

} // namespace dlgtest

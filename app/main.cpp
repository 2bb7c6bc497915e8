#include <QApplication>

#include "app/core/messages.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return 0;
}

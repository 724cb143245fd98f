#pragma once
// The QApplication that widget tests need, made on first use so that listing the tests needs no
// display.

#include <QApplication>

namespace quillet::test {

inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "quillet_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own objects must not outlive it at exit, and it stays reachable.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

}  // namespace quillet::test

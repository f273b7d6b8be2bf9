// The main of every test that makes widgets: one QApplication on the offscreen platform for the whole
// run, with the locale and the font fixed so that no result depends on the machine the tests run on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QLocale>

#include "controls/accessibility.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Dates in the tests are United States dates ("Thursday", "3/5/26"), whatever the machine's settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    controls::installAccessibility();
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// main() of the GoogleTest executables: a Qt application object first, so that event loops,
// timers, the network and (for screen tests) QML work inside the tests.

#include <gtest/gtest.h>

#ifdef MOTORINA_GUI_TEST
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    TestApplication app(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("motorina-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

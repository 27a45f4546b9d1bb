#include "library/Storage.h"
#include "selftest/TestModes.h"
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStringList>

int main(int argc, char** argv) {
    // Our switches are read from a copy taken before Qt sees (and may swallow) them.
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);

    if (auto status = TestModes::runIfRequested(argc, argv, args)) return *status;

    Migration::fromWisp();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmoor"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quillmoor"));
    window.setCentralWidget(new QLabel(QStringLiteral("Quillmoor")));
    window.resize(1200, 800);
    window.show();
    return app.exec();
}

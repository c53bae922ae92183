// Plays the program for tst_childprocessjob: starts the stand-in tool through the
// program's own ProcessRunner, as a tool run does, then waits to be killed.
// Arguments: the tool, then the script it plays.
#include "ProcessRunner.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3)
        return 2;
    qputenv("TESSARO_FAKE_FLASHER_SCRIPT", arguments.at(2).toLocal8Bit());
    ProcessRunner runner([](QByteArrayView) {});
    runner.run(arguments.at(1), {});
    return app.exec();
}

#include "AdapterProbe.h"
#include "LibSerialPortSource.h"
#include "PlatformDescription.h"
#include "ProgramStart.h"
#include "Services.h"
#include "Settings.h"
#include "SingleCopy.h"
#include "StandardOutput.h"
#include "Store.h"
#include "SupportDirectory.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QWindow>

#include <memory>

#ifdef Q_OS_WIN
#include "ParentConsole.h"
#include "RunningFolderMark.h"
#else
#include "StopSignals.h"
#endif

int main(int argc, char *argv[]) {
#ifdef Q_OS_WIN
    // The lines the program prints reach the console it was started from.
    attachStandardOutputToParentConsole();
    // The installer and the uninstaller wait for the program to be closed while it runs.
    const bool runningFolderMarked = markRunningFolder();
#endif
    QGuiApplication app(argc, argv);
    const QString graphicsNote = prepareApplication();
    // Lets desktops match the window to the installed tessaro-tools.desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("tessaro-tools"));

    StandardOutput standardOutput;
    SingleCopy singleCopy;
    switch (singleCopy.claim()) {
    case SingleCopy::Claim::Raised:
        writeLine(&standardOutput,
                  QStringLiteral("Quorvel Tessaro+ Tools is already running: its window was brought to the front"));
        return 0;
    case SingleCopy::Claim::Unanswered:
        writeLine(&standardOutput, QStringLiteral("Quorvel Tessaro+ Tools is already running, but did not answer"));
        return 0;
    case SingleCopy::Claim::First:
        if (!singleCopy.error().isEmpty())
            writeLine(&standardOutput,
                      QStringLiteral("Could not make sure that no other copy runs: ") + singleCopy.error());
        break;
    }

#ifdef Q_OS_WIN
    if (!runningFolderMarked)
        writeLine(&standardOutput, QStringLiteral("Could not mark the program as running for its installer: an "
                                                  "upgrade or uninstall would not wait for it to be closed"));
#endif
    if (!graphicsNote.isEmpty())
        writeLine(&standardOutput, graphicsNote);

    LibSerialPortSource portSource;
    const std::unique_ptr<AdapterProbe> adapterProbe = AdapterProbe::system();
    const Settings settings = Settings::fromEnvironment();
    const PlatformDescription platform = PlatformDescription::current();
    const SupportDirectory supportDirectory = SupportDirectory::standard();
    Store store(Services(standardOutput, portSource, *adapterProbe, settings, platform, supportDirectory));

    QQmlApplicationEngine engine;
    if (!loadMainWindow(engine, store))
        return 1;
    auto *window = qobject_cast<QWindow *>(engine.rootObjects().constFirst());
    QObject::connect(&singleCopy, &SingleCopy::raiseRequested, window, [window] { bringToFront(window); });
#ifndef Q_OS_WIN
    // A kill, Ctrl+C or a closed terminal close the window as the user would: the
    // event loop returns and the store, as it goes, ends a running tool in order.
    closeOnStopSignals(window);
#endif
    return app.exec();
}

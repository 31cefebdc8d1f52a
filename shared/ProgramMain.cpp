#include "ProgramMain.h"

#include "Accessibility.h"
#include "App.h"
#include "Program.h"
#include "audio/AudioOutput.h"

#include <QApplication>
#include <QStyleFactory>
#include <algorithm>

int RunProgram(int argc, char** argv, const QString& name, const std::function<void()>& start) {
    // The window opens kept above the others, as its stay-on-top box is ticked at start.
    App::ChooseWindowSystem(true);
    App::ChooseDrawingTransport();
    // The toolkit reads options of its own from the command line (-reverse, -stylesheet ...);
    // the program takes none, so the toolkit sees only the program's name.
    int toolkitArgc = std::min(argc, 1);
    QApplication app(toolkitArgc, argv);
    App::SetArguments(argc, argv);
    // The same name however the program was started (the command is a lower-case link), and the
    // ID of its desktop entry, so that desktops and sound mixers show it as this program.
    QApplication::setApplicationName(name);
    QApplication::setDesktopFileName(QStringLiteral("org.tiktavo.") + name);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    InstallAccessibleFactory();
    if (!StartProgram(start))
        return 0;
    const int code = QApplication::exec();
    // The sound output's threads end before the objects they read go.
    AudioOutput::Reset();
    return code;
}

/*
 * Derives the ini path from the program's; a path under three characters leaves IniFile unchanged.
 */
#include "IniFile.h"

#include "Commands.h"

void SetIniFile() {
    using namespace Commands;
    const QString program = GetLongName(AppPath + AppExeName + QStringLiteral(".exe"));
    if (program.size() >= 3)
        IniFile = program.left(program.size() - 3) + QStringLiteral("ini");
}

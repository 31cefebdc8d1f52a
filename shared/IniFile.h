#pragma once

// Sets Commands::IniFile to the long form of the program file's path with "ini" in place of
// its last three characters (Name.exe gives Name.ini). The programs keep no settings; the
// path is only computed.
void SetIniFile();

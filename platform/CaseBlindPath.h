#pragma once

#include <QString>

// The path under which the file meant by `path` is opened, with Windows' file-name semantics:
// a name matches a file whose name differs from it only in letter case. `path` itself when
// something of exactly that name exists (or when it cannot be looked at for another reason
// than its absence); otherwise the entry of the same folder whose name equals the last part of
// `path` but for letter case; `path` itself when there is none. Several such entries cannot
// exist side by side on Windows; here the one whose name comes first in byte order is taken,
// so that the same folder always gives the same file. Only a name's letter case is matched,
// never a folder's. What the entry is (a plain file, a folder, a pipe) is left to the caller
// to check, as with any other path.
// The folder is only read when the exact name is missing.
QString CaseBlindPath(const QString& path);

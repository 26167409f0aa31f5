#pragma once

#include <QString>

// Where a Finder alias file at `path` leads. Any other path, and every path on platforms
// without Finder aliases, comes back unchanged; symbolic links are left to the caller.
QString resolveFinderAlias(const QString& path);

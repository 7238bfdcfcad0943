// kx_unit_CommandLine.h: the merge without a window, given three file names
#pragma once
#include <QStringList>

namespace Verbatrix {

// Arguments (program name first): old original, old translated and new original file. Writes
// the merged lines beside the old translated file, with "2" appended to its name. Returns the
// exit code; on failure Error holds one line saying why and nothing is written.
int RunCommandLine(const QStringList& Arguments, QString& Error);

} // namespace Verbatrix

// kx_unit_CommandLine.cpp: load, merge, save, end
#include "kx_unit_CommandLine.h"
#include "kx_unit_LineFile.h"
#include "kx_unit_Merge.h"
#include <QFileInfo>

namespace Verbatrix {

int RunCommandLine(const QStringList& Arguments, QString& Error)
{
    // With only two file names the third is empty, which fails as a file that cannot be opened.
    QStringList paths = Arguments.mid(1, 3);
    while (paths.size() < 3)
        paths.append(QString());

    QStringList lines[3];
    for (int i = 0; i < 3; ++i) {
        if (!ReadLineFile(paths[i], lines[i], Error))
            return 1;
    }
    // One file given three times can only be a slip, and would merge a file with itself.
    const QString first = QFileInfo(paths[0]).canonicalFilePath();
    if (first == QFileInfo(paths[1]).canonicalFilePath() && first == QFileInfo(paths[2]).canonicalFilePath()) {
        Error = QStringLiteral("The three files are the same file: \"%1\"").arg(paths[0]);
        return 1;
    }
    if (!WriteLineFile(paths[1] + u'2', MergeTranslation(lines[0], lines[1], lines[2]), Error))
        return 1;
    return 0;
}

} // namespace Verbatrix

// kx_unit_HelpFile.h: where the program's HTML manual is
#pragma once
#include <QStringList>

/// The manual's start page inside a help folder.
inline const QString HelpStartPage = QStringLiteral("index.html");
/// Where the manual is looked for, in this order: "help/" beside the executable (a build tree),
/// then <prefix>/share/kavorex/help/ of an installed copy. Each ends with "/".
QStringList HelpFolders();
/// The start page in the first folder that has it; empty when none does.
QString HelpFileName();

// kx_unit_Merge.h: carries an old translation over to a new original language file
#pragma once
#include <QStringList>

namespace Verbatrix {

// The new translated file: a copy of NewOriginal in which each text of an OldOriginal line is
// replaced by that line's translation (the first OldTranslated line with the same key, letter
// case ignored). Old lines are applied in order on the result as it stands, so a text is matched
// through its text, not its key. Only lines holding "=" take part: key before the first "=".
QStringList MergeTranslation(
    const QStringList& OldOriginal, const QStringList& OldTranslated, const QStringList& NewOriginal);

} // namespace Verbatrix

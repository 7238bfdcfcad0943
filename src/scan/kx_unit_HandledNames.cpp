// kx_unit_HandledNames.cpp: the last extensions of the active handlers
#include "scan/kx_unit_HandledNames.h"
#include "base/kx_unit_TextCompare.h"
#include "handlers/kx_unit_HandlerClasses.h"

namespace {

// From the last dot on: the part every name a handler claims ends in. A handler's extension
// without a dot never matches a name.
QStringView lastExtension(QStringView Text)
{
    const qsizetype dot = Text.lastIndexOf(u'.');
    return dot < 0 ? QStringView() : Text.mid(dot);
}

} // namespace

THandledNames::THandledNames(const THandlerList& Handlers)
{
    for (int i = 0; i < Handlers.Count(); ++i) {
        const THandler* handler = Handlers.Handlers(i);
        if (!handler->Active)
            continue;
        for (int e = 0; e < handler->Extensions.Count(); ++e) {
            const QStringView extension = lastExtension(handler->Extensions[e]);
            if (!extension.isEmpty())
                m_extensions.insert(extension.toString());
        }
    }
}

bool THandledNames::MayBeClaimed(QStringView FileName) const
{
    const QStringView extension = lastExtension(FileName);
    return !extension.isEmpty() && m_extensions.find(extension) != m_extensions.end();
}

// Consistent with SameText, which folds a character outside the first plane as a whole: its
// halves count alike here, so equal texts always hash alike.
size_t THandledNames::FoldedHash::operator()(QStringView Text) const
{
    size_t hash = Text.size();
    for (const QChar c : Text) {
        char32_t folded = 0xD800u;
        if (c.unicode() < 0x80)
            folded = FoldAscii(c.unicode());
        else if (!c.isSurrogate())
            folded = QChar::toCaseFolded(char32_t(c.unicode()));
        hash = hash * 31 + folded;
    }
    return hash;
}

bool THandledNames::FoldedEqual::operator()(QStringView A, QStringView B) const
{
    return SameText(A, B);
}

// kx_unit_TextRecords.cpp: records of a text read piece by piece
#include "exchange/kx_unit_TextRecords.h"

namespace {

bool isLineEnd(QChar C)
{
    return C == u'\r' || C == u'\n';
}

// Consumed text is dropped once it is most of the buffer, so the buffer stays near the size
// of one piece and dropping costs little per character.
constexpr qsizetype kCompactFrom = 1 << 16;

} // namespace

TRecordSplitter::TRecordSplitter(const QString& Qualifier)
    : m_qualifier(Qualifier.size() == 1 ? Qualifier.front() : QChar())
    , m_qualified(Qualifier.size() == 1)
{
}

void TRecordSplitter::Append(QStringView Text)
{
    if (m_start >= kCompactFrom && m_start * 2 >= m_text.size()) {
        m_text.remove(0, m_start);
        m_scanned -= m_start;
        m_start = 0;
    }
    m_text += Text;
}

void TRecordSplitter::Finish()
{
    m_finished = true;
}

bool TRecordSplitter::take(qsizetype End, QStringView& Record)
{
    Record = QStringView(m_text).sliced(m_start, End - m_start);
    m_afterCr = End < m_text.size() && m_text[End] == u'\r';
    m_start = std::min(End + 1, m_text.size());
    m_scanned = m_start;
    m_inside = false;
    return !Record.isEmpty();
}

bool TRecordSplitter::Next(QStringView& Record)
{
    for (;;) {
        if (m_afterCr) {
            if (m_start == m_text.size() && !m_finished)
                return false;
            if (m_start < m_text.size() && m_text[m_start] == u'\n')
                m_scanned = ++m_start;
            m_afterCr = false;
        }
        qsizetype i = m_scanned;
        for (; i < m_text.size(); ++i) {
            const QChar c = m_text[i];
            if (m_qualified && c == m_qualifier)
                m_inside = !m_inside;
            else if (!m_inside && isLineEnd(c))
                break;
        }
        if (i < m_text.size()) {
            if (take(i, Record))
                return true;
            continue;
        }
        m_scanned = i;
        if (!m_finished || m_start == m_text.size())
            return false;
        if (!m_inside)
            return take(m_text.size(), Record);
        // Open to the end: the record is the rest of its own line, and the lines after it
        // are read again as records of their own.
        const QStringView rest = QStringView(m_text).sliced(m_start);
        const auto lineEnd = std::find_if(rest.cbegin(), rest.cend(), isLineEnd);
        return take(m_start + (lineEnd - rest.cbegin()), Record);
    }
}

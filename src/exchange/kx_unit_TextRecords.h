// kx_unit_TextRecords.h: the records of a text that arrives piece by piece
#pragma once
#include <QString>
#include <QStringView>

/// Splits text into records as it arrives: lines (CR, LF or CR LF ends), except that a line
/// end inside qualified text belongs to the field; a qualifier left open to the end of the
/// text quotes only the rest of its line. Empty lines give no record. Only the text of the
/// record being read is kept, and of a record whose qualifier is still open.
class TRecordSplitter
{
public:
    explicit TRecordSplitter(const QString& Qualifier);

    void Append(QStringView Text);
    /// No text follows: the rest becomes records.
    void Finish();
    /// The next whole record, valid until the next call; false when more text is needed (or,
    /// after Finish, when none is left).
    bool Next(QStringView& Record);

private:
    bool take(qsizetype End, QStringView& Record);

    QString m_text;
    qsizetype m_start = 0; // where the next record begins
    qsizetype m_scanned = 0; // m_text before this was searched for the record's end
    bool m_inside = false; // qualified text open at m_scanned
    bool m_afterCr = false; // a record ended in CR: an LF that follows belongs to it
    bool m_finished = false;
    QChar m_qualifier;
    bool m_qualified; // only a one-character qualifier quotes
};

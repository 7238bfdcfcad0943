// kx_unit_ColumnTitles.h: column titles of an item model that the language engine may replace
#pragma once
#include <QAbstractItemModel>
#include <QStringList>

/// A model keeps one of these, answers headerData's display role from Title() and forwards
/// setHeaderData to Set(), so a translated title shows at once.
class TColumnTitles
{
public:
    explicit TColumnTitles(QStringList Titles)
        : m_titles(std::move(Titles))
    {
    }
    QVariant Title(int Section) const
    {
        return Section >= 0 && Section < m_titles.size() ? QVariant(m_titles[Section]) : QVariant();
    }
    /// Only the text of a horizontal title can change.
    bool Set(QAbstractItemModel& Model, int Section, Qt::Orientation Orientation, const QVariant& Value, int Role)
    {
        const bool text = Role == Qt::DisplayRole || Role == Qt::EditRole;
        if (Orientation != Qt::Horizontal || !text || Section < 0 || Section >= m_titles.size())
            return false;
        m_titles[Section] = Value.toString();
        emit Model.headerDataChanged(Orientation, Section, Section);
        return true;
    }

private:
    QStringList m_titles;
};

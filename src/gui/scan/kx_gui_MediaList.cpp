// kx_gui_MediaList.cpp: the list of mounted removable drives and optical discs
#include "gui/scan/kx_gui_MediaList.h"
#include "platform/kx_unit_MediaWatch.h"
#include <QHeaderView>
#include <QLocale>

namespace {

// Shows the media of a watch as rows and reports the chosen one through MediumChosen. Every change
// of the watch rebuilds the rows in Fill, which finds the former current row again by its mount
// point while m_filling keeps rowActivated silent. After that a mount point waiting in m_pending
// is tried. Choices by the user and by the program both end in the signal, with the TMedium stored
// in the row as its argument.
constexpr int kMountRole = Qt::UserRole;
enum TColumn { colLabel, colSize, colMountPoint };

} // namespace

TMediaList::TMediaList(QWidget* Parent, TMediaWatch* Watch)
    : QTreeWidget(Parent)
{
    setObjectName(QStringLiteral("lvMedia"));
    setHeaderLabels({ QStringLiteral("Medium"), QStringLiteral("Size"), QStringLiteral("Mount Point") });
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(true);
    // Follows the current row rather than clicks, so arrow keys and the setCurrentItem in choose
    // report a medium as well.
    connect(this, &QTreeWidget::currentItemChanged, this, &TMediaList::rowActivated);
    SetWatch(Watch);
}

void TMediaList::SetWatch(TMediaWatch* Watch)
{
    // Without this the list would go on refilling for the former watch, and setting the same watch
    // again would handle each change twice.
    if (m_watch)
        disconnect(m_watch, nullptr, this, nullptr);
    m_watch = Watch;
    if (m_watch)
        connect(m_watch, &TMediaWatch::Changed, this, &TMediaList::watchChanged);
    Fill();
}

void TMediaList::ChooseWhenListed(const QString& MountPoint)
{
    // Only a medium that is not listed yet is remembered; a later request replaces an earlier one
    // still waiting.
    if (!choose(MountPoint))
        m_pending = MountPoint;
}

void TMediaList::Fill()
{
    // Has to be read before clear, which deletes the items.
    const QString current = CurrentMountPoint();
    m_filling = true;
    clear();
    const QList<TMedium> media = m_watch ? m_watch->Media() : QList<TMedium>();
    for (const TMedium& medium : media) {
        // A negative size leaves the cell empty, while 0 is still written as a size.
        const QString size = medium.Size < 0 ? QString() : QLocale().formattedDataSize(medium.Size);
        auto* item = new QTreeWidgetItem(this, { medium.Label, size, medium.MountPoint });
        item->setIcon(
            colLabel, style()->standardIcon(medium.Optical ? QStyle::SP_DriveCDIcon : QStyle::SP_DriveHDIcon));
        item->setTextAlignment(colSize, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(colLabel, kMountRole, QVariant::fromValue(medium));
    }
    for (int column : { colLabel, colSize })
        resizeColumnToContents(column);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->text(colMountPoint) == current)
            setCurrentItem(topLevelItem(i));
    }
    m_filling = false;
    // Comes after m_filling is reset, since choose relies on rowActivated to emit the signal. The
    // request stays pending until its medium is listed.
    if (!m_pending.isEmpty() && choose(m_pending))
        m_pending.clear();
}

QString TMediaList::CurrentMountPoint() const
{
    return currentItem() ? currentItem()->text(colMountPoint) : QString();
}

void TMediaList::watchChanged(const QList<TMedium>& Added)
{
    Fill();
    // A disc or stick put in while the dialog is open is what the user means to add.
    if (isVisible() && !Added.isEmpty())
        choose(Added.constFirst().MountPoint);
}

void TMediaList::rowActivated()
{
    if (!m_filling && currentItem())
        emit MediumChosen(currentItem()->data(colLabel, kMountRole).value<TMedium>());
}

bool TMediaList::choose(const QString& MountPoint)
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (item->text(colMountPoint) != MountPoint)
            continue;
        // Setting the row that is already current sends no currentItemChanged, so the signal is
        // emitted directly.
        if (currentItem() == item)
            emit MediumChosen(item->data(colLabel, kMountRole).value<TMedium>());
        else
            setCurrentItem(item);
        return true;
    }
    return false;
}

// kx_unit_ActionView.cpp: the controls a long action enables and disables
#include "app/kx_unit_ActionView.h"
#include <QCoreApplication>

// Supplies the view's default event pump and four fixed lists of control names.
// TSession::EnableCommands walks the lists and passes each name to SetControlEnabled, choosing the
// state by whether an action is running. The lists are built on first call and returned by
// reference, so callers share one copy. The default pump runs whatever is pending in Qt's queue,
// user commands included, which is why the lists must be applied before it runs.
void TActionView::ProcessEvents()
{
    QCoreApplication::processEvents();
}

// EnableCommands does not disable a command left out of this list, so a click handled by
// ProcessEvents could start it in the middle of an action.
const QStringList& IdleOnlyCommands()
{
    static const QStringList names {
        QStringLiteral("tbOpen"),
        QStringLiteral("miOpen"),
        QStringLiteral("tbReload"),
        QStringLiteral("miReload"),
        QStringLiteral("miExpLng"),
        QStringLiteral("miAddFavorites"),
        QStringLiteral("miOrganizeFavorites"),
        QStringLiteral("tbOrgFavorites"),
        QStringLiteral("tbSave"),
        QStringLiteral("miSave"),
        QStringLiteral("miSaveAs"),
        QStringLiteral("tbNew"),
        QStringLiteral("miNew"),
        QStringLiteral("tbImport"),
        QStringLiteral("miImport"),
        QStringLiteral("pmTVImport"),
        QStringLiteral("tbAdd"),
        QStringLiteral("miVAdd"),
        QStringLiteral("pmTVAdd"),
        QStringLiteral("tbFind"),
        QStringLiteral("miFind"),
        QStringLiteral("miFSearch"),
        QStringLiteral("pmLVSearchBy"),
        QStringLiteral("tbCat"),
        QStringLiteral("miCategories"),
        QStringLiteral("tbLoc"),
        QStringLiteral("miLocations"),
        QStringLiteral("tbOptions"),
        QStringLiteral("miOptions"),
        QStringLiteral("tbRefresh"),
        QStringLiteral("miRefresh"),
        QStringLiteral("tbEdit"),
        QStringLiteral("miVProperties"),
        QStringLiteral("miFProperties"),
        QStringLiteral("pmLVProperties"),
        QStringLiteral("pmTVProperties"),
        QStringLiteral("miVExploreReal"),
        QStringLiteral("pmTVExploreReal"),
        QStringLiteral("miFOpenRealSource"),
        QStringLiteral("pmLVRealSource"),
        QStringLiteral("miClose"),
        QStringLiteral("tbUpdate"),
        QStringLiteral("miVVerify"),
        QStringLiteral("miVOnlyHere"),
        QStringLiteral("miVUpdate"),
        QStringLiteral("pmTVUpdate"),
        QStringLiteral("tbDel"),
        QStringLiteral("miVDelete"),
        QStringLiteral("miFDelete"),
        QStringLiteral("pmTVDelete"),
        QStringLiteral("tbExport"),
        QStringLiteral("miExport"),
        QStringLiteral("miVExport"),
        QStringLiteral("pmTVExport"),
    };
    return names;
}

// Kept apart from the commands because being idle is not enough here: with 0 items a menu stays
// disabled.
const QStringList& IdleOnlyMenus()
{
    static const QStringList names { QStringLiteral("miReopen"), QStringLiteral("miLanguages") };
    return names;
}

const QStringList& StopCommands()
{
    static const QStringList names { QStringLiteral("miVStopProcess"), QStringLiteral("tbStop") };
    return names;
}

// EnableCommands touches these only while DisableControls is set; otherwise it neither disables
// nor enables them.
const QStringList& BrowsingControls()
{
    static const QStringList names { QStringLiteral("lv"), QStringLiteral("tvNodes"), QStringLiteral("tvCol") };
    return names;
}

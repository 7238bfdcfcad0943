// kx_frmMain_Favorites.cpp: the favorites menu: building it, adding the open library, organizing, opening
#include "app/kx_unit_ListEdit.h"
#include "base/kx_unit_Error.h"
#include "gui/main/kx_frmMain.h"
#include "gui/settings/kx_frmTextEdit.h"
#include "model/kx_unit_LibOpen.h"
#include "platform/kx_unit_Ask.h"
#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace {

// "Add to Favorites", "Organize Favorites" and their separator are never removed.
constexpr int kFixedItems = 3;

} // namespace

void TfrmMain::BuildFavoritesMenu()
{
    const QList<QAction*> items = miFavorites->actions();
    for (qsizetype i = kFixedItems; i < items.size(); ++i) {
        miFavorites->removeAction(items[i]);
        delete items[i];
    }
    auto* separator = new QAction(miFavorites);
    separator->setSeparator(true);
    miFavorites->addAction(separator);
    const TStringList& favorites = Session.Favorites;
    for (int i = 0; i < favorites.Count(); ++i) {
        // A "&" of the name is shown as itself, not taken as an access key.
        auto* a = new QAction(QString(favorites.Names(i)).replace(u'&', QStringLiteral("&&")), miFavorites);
        a->setStatusTip(favorites.ValueFromIndex(i));
        a->setData(favorites.ValueFromIndex(i));
        connect(a, &QAction::triggered, this, [this, a] { OpenFavorite(a); });
        miFavorites->addAction(a);
    }
}

void TfrmMain::AddFavorite()
{
    const QString file = Session.Library->FileName;
    if (file.isEmpty())
        return;
    const QList<QAction*> items = miFavorites->actions();
    for (qsizetype i = kFixedItems; i < items.size(); ++i) {
        if (!items[i]->isSeparator() && items[i]->data().toString() == file) {
            const QString caption = QString(items[i]->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
            ShowErrorText(FormatText(GetText(QStringLiteral("errAssigned")), { caption }));
            return;
        }
    }
    if (Asker().Ask(
            FormatText(GetText(QStringLiteral("confAddFav")), { file }), TAskKind::Confirmation, TAskButtons::OkCancel)
        != TAskAnswer::Ok)
        return;
    // The same path under another letter case is a line the list refuses: nothing to add.
    if (Session.Favorites.Add(file + u'=' + file) < 0)
        return;
    try {
        Session.SaveList(Session.Favorites);
    } catch (const EKavorex& e) {
        ShowErrorText(e.Message());
    }
    BuildFavoritesMenu();
}

void TfrmMain::OrganizeFavorites()
{
    TSession& g = Session;
    if (g.FavoritesFile.isEmpty() || !QFileInfo(g.FavoritesFile).isFile()) {
        if (Asker().Ask(GetText(QStringLiteral("confCreateFav")), TAskKind::Confirmation, TAskButtons::OkCancel)
            != TAskAnswer::Ok)
            return;
        if (g.FavoritesFile.isEmpty())
            g.FavoritesFile = g.DefaultFileName(dfFavorites);
        try {
            g.SaveList(g.Favorites);
        } catch (const EKavorex&) {
            // The editor still opens; the list stays in memory and is written at exit.
        }
    }
    QStringList lines;
    try {
        lines = ReadLinesFile(g.FavoritesFile);
    } catch (const EKavorex&) {
        lines = g.Favorites.ToStringList();
    }
    const QString caption = miFavorites->menuAction()->statusTip() + QStringLiteral(" - ") + g.FavoritesFile;
    if (!frmTextEdit->Execute(caption, lines))
        return;
    try {
        ReplaceLines(g.Favorites, lines);
    } catch (const EKavorex& e) {
        ShowErrorText(e.Message());
        return;
    }
    g.DropHeldLines(g.Favorites);
    try {
        g.SaveList(g.Favorites);
    } catch (const EKavorex&) {
        // Written again with the other lists at exit.
    }
    BuildFavoritesMenu();
}

void TfrmMain::OpenFavorite(const QAction* Item)
{
    TLibObj& library = *Session.Library;
    if (SaveChangesQuery(library, Session.ConfirmSaveChanges, [this] { tbSaveClick(); }) == TAskAnswer::Cancel)
        return;
    const QString file = Item->data().toString();
    if (!file.isEmpty())
        openLibraryFile(file);
}

void TfrmMain::miAddFavoritesClick()
{
    AddFavorite();
}

void TfrmMain::tbOrgFavoritesClick()
{
    OrganizeFavorites();
}

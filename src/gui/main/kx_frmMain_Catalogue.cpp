// kx_frmMain_Catalogue.cpp: the Shared Catalogue menu: volumes published to and pulled from PostgreSQL
#include "app/kx_unit_Session.h"
#include "base/kx_unit_Error.h"
#include "gui/catalogue/kx_frmCatalogueVolumes.h"
#include "gui/main/kx_frmMain.h"
#include "model/kx_unit_LibClasses.h"
#include "platform/kx_unit_Ask.h"
#include "postgres/kx_unit_PgConnection.h"
#include "postgres/kx_unit_PgPublish.h"
#include "postgres/kx_unit_PgPull.h"
#include "postgres/kx_unit_PgQuery.h"
#include "postgres/kx_unit_PgSchema.h"

// Copies volumes between the open library and a PostgreSQL catalogue. Both commands let the user
// choose a connection and titles in a TfrmCatalogueVolumes dialog, open their own connection, deal
// with the schema and then transfer. Publishing offers the titles of the local volume tree, while
// pulling gives the dialog a function that reads them from the database. An EKavorex from any
// database step ends the command with an error message.
void TfrmMain::miCatPublishClick()
{
    TfrmCatalogueVolumes dialog(QStringLiteral("Publish Volumes"), {}, this);
    QStringList titles;
    for (int i = 0; i < Session.VolumeTree.TopCount(); ++i)
        titles << Session.VolumeTree.Child(nullptr, i)->Text();
    dialog.SetVolumes(titles);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.CheckedVolumes();
    try {
        TPgConnection connection(dialog.Connection());
        // Reached only if the connection could be opened, so a failing one is not remembered.
        RememberConnection(dialog.Connection());
        PrepareCatalogueSchema(connection);
        // By position: two volumes may share a title and still be two volumes.
        for (int i = 0; i < Session.VolumeTree.TopCount(); ++i) {
            TLibNode* node = Session.VolumeTree.Child(nullptr, i);
            // A title shared by two volumes publishes both when it is checked.
            if (chosen.contains(node->Text()))
                PublishVolume(connection, node, Session);
        }
    } catch (const EKavorex& e) {
        ShowErrorText(e.Message());
    }
}

void TfrmMain::miCatPullClick()
{
    TfrmCatalogueVolumes dialog(
        QStringLiteral("Pull Volumes"),
        [](const QString& Uri) {
            TPgConnection connection(Uri);
            return CatalogueVolumeTitles(connection);
        },
        this);
    if (dialog.exec() != QDialog::Accepted || dialog.CheckedVolumes().isEmpty())
        return;
    try {
        TPgConnection connection(dialog.Connection());
        RememberConnection(dialog.Connection());
        CheckCatalogueSchema(connection);
        PullVolumes(connection, *Session.Library, dialog.CheckedVolumes(), Session);
        // Sorting waits until all pulled volumes are in.
        if (Session.AlphaSort)
            Session.VolumeTree.Sort();
        Session.Library->Recount();
    } catch (const EKavorex& e) {
        ShowErrorText(e.Message());
    }
}

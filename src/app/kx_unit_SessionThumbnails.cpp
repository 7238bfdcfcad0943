// kx_unit_SessionThumbnails.cpp: opening and saving the thumbnail store with the library
#include "app/kx_unit_SessionThumbnails.h"
#include "app/kx_unit_Session.h"

void OpenSessionThumbnails(TSession& Session, const QString& FileName)
{
    QString error;
    if (!Session.Thumbnails.OpenBeside(FileName, &error) && !TThumbStore::LiveIds(*Session.Library).isEmpty())
        Session.AddMessage(FormatText(GetText(QStringLiteral("msgsThumbsMissing")), { error }));
}

void SaveSessionThumbnails(TSession& Session, const QString& FileName)
{
    const QSet<QString> live = TThumbStore::LiveIds(*Session.Library);
    // A library that never had thumbnails gets no store file beside it.
    if (live.isEmpty() && Session.Thumbnails.Count() == 0)
        return;
    QString error;
    if (!Session.Thumbnails.SaveBeside(FileName, live, &error))
        Session.AddMessage(FormatText(GetText(QStringLiteral("msgsThumbsNotSaved")), { error }));
}

// kx_testScan.h: what the scan and update tests share: a recording view, files and ZIPs on disk
#pragma once
#include "app/kx_unit_ActionView.h"
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <ctime>

/// Keeps the messages pane and presses Stop, as a user would, while a progress report lets
/// window events through.
class TScanView final : public TActionView
{
public:
    QStringList Messages;
    int StopAfterReports = -1; // the progress report (counted from 1) at which Stop is pressed
    int Reports = 0;

    void SetProgressCaption(const QString&) override { }
    void SetProgressRange(int, int) override { }
    void SetProgressPosition(int Position) override;
    void SetProgressVisible(bool) override { }
    void SetPanelText(const QString&, int, const QString&) override { }
    QString PanelText(const QString&, int) const override { return {}; }
    void AppendMessage(const QString& Line) override { Messages << Line; }
    void SetControlEnabled(const QString&, bool) override { }
    int MenuItemCount(const QString&) const override { return 0; }
    void Beep() override { }
};

/// A file of Size bytes "x".
void makeFile(const QString& Path, qint64 Size);

struct TZipMember
{
    const char* Name;
    QByteArray Data;
    time_t Time;
};

/// An archive written by libarchive's writer: Format and Filter by libarchive's names ("pax",
/// "7zip", "iso9660"; "gzip", "bzip2" … or null). A name ending in "/" is a folder member.
void writeArchive(const QString& Path, const char* Format, const char* Filter, const QList<TZipMember>& Members);
/// A ZIP archive written by libarchive.
void writeZip(const QString& Path, const QList<TZipMember>& Members);

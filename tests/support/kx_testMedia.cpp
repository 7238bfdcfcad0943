// kx_testMedia.cpp: media files made at test time with ffmpeg
#include "kx_testMedia.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QtDebug>

namespace {

// Waits for the end of the tool, however long a loaded machine takes.
bool runTool(const QString& Program, const QStringList& Arguments, QByteArray* Output)
{
    QProcess p;
    p.start(Program, Arguments);
    // A program that cannot start, one that crashes and one with a nonzero exit code all end here,
    // and Output is then left untouched.
    if (!p.waitForStarted(-1) || !p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit
        || p.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(Program), p.readAllStandardError().constData());
        return false;
    }
    if (Output)
        *Output = p.readAllStandardOutput();
    return true;
}

} // namespace

bool MakeMedia(const QStringList& Arguments)
{
    // -nostdin keeps ffmpeg from reading commands from its input, and -y from asking before it
    // overwrites a file; nobody is there to answer either.
    return runTool(QStringLiteral("ffmpeg"), QStringList { "-v", "error", "-nostdin", "-y" } + Arguments, nullptr);
}

QJsonObject ProbeMedia(const QString& FileName)
{
    QByteArray json;
    if (!runTool(QStringLiteral("ffprobe"), { "-v", "error", "-of", "json", "-show_format", "-show_streams", FileName },
            &json))
        return {};
    const QJsonObject all = QJsonDocument::fromJson(json).object();
    QJsonObject probe = all.value("format").toObject();
    // Puts the streams beside the keys of "format", so one object answers both kinds of question
    // and can be handed to ProbeStream.
    probe.insert("streams", all.value("streams"));
    return probe;
}

QJsonObject ProbeStream(const QJsonObject& Probe, const QString& Type)
{
    // A probe without "streams", such as the empty one of a failed ProbeMedia, gives an empty
    // array and so an empty result.
    for (const QJsonValue& s : Probe.value("streams").toArray()) {
        if (s.toObject().value("codec_type").toString() == Type)
            return s.toObject();
    }
    return {};
}

// kx_benchWindowHome.h: a window benchmark draws offscreen and keeps its settings to itself
#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

/// Made before the application object: unless told otherwise the windows draw offscreen, and the
/// settings and user lists a run writes go to a temporary folder, never into the user's own.
class TBenchHome
{
public:
    TBenchHome()
    {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR" }) {
            const QString path = m_home.path() + u'/' + QLatin1String(name);
            QDir().mkpath(path);
            qputenv(name, QFile::encodeName(path));
        }
    }

private:
    QTemporaryDir m_home;
};

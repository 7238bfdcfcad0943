// kx_unit_Registry.h: reading and writing settings in the key store, with the read rules of settings
#pragma once
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

/// The root key of all settings of the program.
inline const QString SettingsRoot = QStringLiteral("\\software\\Orvandel\\Kavorex\\");

// Reads never fail: a missing key, a missing value or a value of another type than the
// default's gives the default. Booleans are integers (true when not 0); bool, int and qint64
// all read integer values. Writes create the key when needed; failures are not reported.
bool ReadRegValue(const QString& Key, const QString& Name, bool Default);
int ReadRegValue(const QString& Key, const QString& Name, int Default);
qint64 ReadRegValue(const QString& Key, const QString& Name, qint64 Default);
double ReadRegValue(const QString& Key, const QString& Name, double Default);
QString ReadRegValue(const QString& Key, const QString& Name, const QString& Default);
// A literal would otherwise pick the bool overload.
QString ReadRegValue(const QString& Key, const QString& Name, const char* Default);

void WriteRegValue(const QString& Key, const QString& Name, bool Value);
void WriteRegValue(const QString& Key, const QString& Name, int Value);
void WriteRegValue(const QString& Key, const QString& Name, qint64 Value);
void WriteRegValue(const QString& Key, const QString& Name, double Value);
void WriteRegValue(const QString& Key, const QString& Name, const QString& Value);
void WriteRegValue(const QString& Key, const QString& Name, const char* Value);

bool RegKeyExists(const QString& Key);
/// Deletes the key with all its subkeys.
void DeleteRegKey(const QString& Key);

/// The ten values of a stored window placement: what the platform reports of a window.
struct TWindowPlacement
{
    int Flags = 0; // 2: a minimized window goes back to maximized
    int ShowCmd = 1; // 0 hidden, 1 normal, 2 minimized, 3 maximized
    QPoint MinPos { -1, -1 };
    QPoint MaxPos { -1, -1 };
    QRect Normal; // the window's rectangle when neither minimized nor maximized

    static constexpr int ShowHidden = 0;
    static constexpr int ShowNormal = 1;
    static constexpr int ShowMinimized = 2;
    static constexpr int ShowMaximized = 3;
    static constexpr int RestoreToMaximized = 2;
};

/// The placement stored under Key, only when all ten integer values are there and the normal
/// rectangle is not empty.
std::optional<TWindowPlacement> ReadWindowPlacement(const QString& Key);
void WriteWindowPlacement(const QString& Key, const TWindowPlacement& Placement);

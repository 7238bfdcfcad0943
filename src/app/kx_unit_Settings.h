// kx_unit_Settings.h: the settings of the session as values of the key store
#pragma once
#include <QString>
#include <variant>
#include <vector>

class TSession;

/// The layout version written at every save; a store holding another one is wiped at start.
inline const QString SettingsVersion = QStringLiteral("2.0 (Build: 50)");

/// One stored value bound to the member that holds it. The value's type is the member's.
struct TSettingValue
{
    QString Key; // full key path
    QString Name;
    std::variant<bool*, qint32*, quint8*, QString*> Member;
};

/// The values under "Defaults", "Confirm" and "Find", in the order they are written.
std::vector<TSettingValue> MainSettings(TSession& Data);
/// The cover-printing values under "Print", in the order they are written.
std::vector<TSettingValue> PrintSettings(TSession& Data);

/// Reads each value with its member's current value as default; out-of-range numbers
/// (a size unit other than bytes, KB or MB) leave the member as it was.
void ReadSettings(const std::vector<TSettingValue>& Values);
void WriteSettings(const std::vector<TSettingValue>& Values);

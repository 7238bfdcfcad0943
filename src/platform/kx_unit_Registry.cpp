// kx_unit_Registry.cpp: reading and writing settings in the key store
#include "platform/kx_unit_Registry.h"
#include "platform/kx_unit_KeyStore.h"
#include <limits>

namespace {

// Reads and writes typed settings through the single TKeyStore instance. Reads rest on storedAs,
// which gives a pointer only when the value exists and its variant holds exactly the type asked
// for; otherwise the caller's default is returned. bool and int are widened to qint64 when
// written, so the three integer kinds share one stored type. A window placement is ten such
// integers under fixed names, read back as a whole or not at all.
template <typename T> const T* storedAs(const QString& Key, const QString& Name)
{
    const TKeyValue* value = TKeyStore::Instance().Value(Key, Name);
    return value ? std::get_if<T>(value) : nullptr;
}

} // namespace

bool ReadRegValue(const QString& Key, const QString& Name, bool Default)
{
    const qint64* v = storedAs<qint64>(Key, Name);
    return v ? *v != 0 : Default;
}

int ReadRegValue(const QString& Key, const QString& Name, int Default)
{
    // A value too wide for 32 bits is of another type than the one asked for.
    const qint64* v = storedAs<qint64>(Key, Name);
    // The range is tested before the cast: a stored 3000000000 gives Default, not a wrapped
    // negative number.
    return v && *v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max() ? int(*v) : Default;
}

qint64 ReadRegValue(const QString& Key, const QString& Name, qint64 Default)
{
    const qint64* v = storedAs<qint64>(Key, Name);
    return v ? *v : Default;
}

double ReadRegValue(const QString& Key, const QString& Name, double Default)
{
    // A stored integer is not converted: std::get_if<double> finds a qint64 in the variant and
    // gives null, so Default is returned.
    const double* v = storedAs<double>(Key, Name);
    return v ? *v : Default;
}

QString ReadRegValue(const QString& Key, const QString& Name, const QString& Default)
{
    const QString* v = storedAs<QString>(Key, Name);
    return v ? *v : Default;
}

QString ReadRegValue(const QString& Key, const QString& Name, const char* Default)
{
    return ReadRegValue(Key, Name, QString::fromUtf8(Default));
}

void WriteRegValue(const QString& Key, const QString& Name, bool Value)
{
    // Must be stored as qint64, the type the bool read asks storedAs for.
    TKeyStore::Instance().SetValue(Key, Name, qint64(Value ? 1 : 0));
}

void WriteRegValue(const QString& Key, const QString& Name, int Value)
{
    TKeyStore::Instance().SetValue(Key, Name, qint64(Value));
}

void WriteRegValue(const QString& Key, const QString& Name, qint64 Value)
{
    TKeyStore::Instance().SetValue(Key, Name, Value);
}

void WriteRegValue(const QString& Key, const QString& Name, double Value)
{
    TKeyStore::Instance().SetValue(Key, Name, Value);
}

void WriteRegValue(const QString& Key, const QString& Name, const QString& Value)
{
    TKeyStore::Instance().SetValue(Key, Name, Value);
}

void WriteRegValue(const QString& Key, const QString& Name, const char* Value)
{
    WriteRegValue(Key, Name, QString::fromUtf8(Value));
}

bool RegKeyExists(const QString& Key)
{
    return TKeyStore::Instance().KeyExists(Key);
}

void DeleteRegKey(const QString& Key)
{
    TKeyStore::Instance().DeleteKey(Key);
}

namespace {

// The order is the layout of the arrays v in ReadWindowPlacement and WriteWindowPlacement: 0 is
// Flags, 6 to 9 are the edges of the normal rectangle. A changed name makes placements stored
// earlier unreadable.
const QString kPlacementNames[10] = { QStringLiteral("Flags"), QStringLiteral("ShowCmd"), QStringLiteral("MinPosX"),
    QStringLiteral("MinPosY"), QStringLiteral("MaxPosX"), QStringLiteral("MaxPosY"), QStringLiteral("NormPosLeft"),
    QStringLiteral("NormPosTop"), QStringLiteral("NormPosRight"), QStringLiteral("NormPosBottom") };

} // namespace

std::optional<TWindowPlacement> ReadWindowPlacement(const QString& Key)
{
    int v[10];
    for (int i = 0; i < 10; ++i) {
        const qint64* stored = storedAs<qint64>(Key, kPlacementNames[i]);
        // One missing, non-integer or too wide value rejects the whole placement, so no caller
        // gets a mix of stored and default values.
        if (!stored || *stored < std::numeric_limits<int>::min() || *stored > std::numeric_limits<int>::max())
            return std::nullopt;
        v[i] = int(*stored);
    }
    // Right and bottom lie outside the rectangle, as the platform gives them.
    if (v[8] <= v[6] || v[9] <= v[7])
        return std::nullopt;
    TWindowPlacement p;
    p.Flags = v[0];
    p.ShowCmd = v[1];
    p.MinPos = QPoint(v[2], v[3]);
    p.MaxPos = QPoint(v[4], v[5]);
    // QRect takes its last inner pixel as the second corner: a stored left of 100 and right of 900
    // give x from 100 to 899, a width of 800.
    p.Normal = QRect(QPoint(v[6], v[7]), QPoint(v[8] - 1, v[9] - 1));
    return p;
}

void WriteWindowPlacement(const QString& Key, const TWindowPlacement& Placement)
{
    const QRect& r = Placement.Normal;
    // The + 1 undoes the - 1 of the read. A null QRect has left 0 and right -1, is written as 0
    // and 0, and is then refused as empty by the read.
    const int v[10] = { Placement.Flags, Placement.ShowCmd, Placement.MinPos.x(), Placement.MinPos.y(),
        Placement.MaxPos.x(), Placement.MaxPos.y(), r.left(), r.top(), r.right() + 1, r.bottom() + 1 };
    // Lives until the function returns, so all ten writes fall within its scope.
    TKeyStoreBatch batch;
    for (int i = 0; i < 10; ++i)
        WriteRegValue(Key, kPlacementNames[i], v[i]);
}

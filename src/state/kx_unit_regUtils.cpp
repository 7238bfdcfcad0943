// kx_unit_regUtils.cpp: reading and writing settings in the key store
#include "kx_unit_regUtils.h"
#include "kx_unit_KeyStore.h"
#include <limits>

namespace {

// Typed access to the settings in the one shared key store. Booleans and both integer widths are
// stored as qint64, doubles and texts as themselves. A read gives the caller's default when the
// value is absent or held as another type, because nothing is converted between types.
template <typename T> const T* storedAs(const QString& Key, const QString& Name)
{
    const TKeyValue* value = TKeyStore::Instance().Value(Key, Name);
    return value ? std::get_if<T>(value) : nullptr;
}

} // namespace

bool ReadRegValue(const QString& Key, const QString& Name, bool Default)
{
    const qint64* v = storedAs<qint64>(Key, Name);
    // Any nonzero integer counts as true, not just the 1 that the bool writer stores.
    return v ? *v != 0 : Default;
}

int ReadRegValue(const QString& Key, const QString& Name, int Default)
{
    // A value too wide for 32 bits is of another type than the one asked for.
    const qint64* v = storedAs<qint64>(Key, Name);
    // 3000000000 gives Default here instead of a wrapped number; the qint64 overload still returns
    // it.
    return v && *v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max() ? int(*v) : Default;
}

qint64 ReadRegValue(const QString& Key, const QString& Name, qint64 Default)
{
    const qint64* v = storedAs<qint64>(Key, Name);
    return v ? *v : Default;
}

double ReadRegValue(const QString& Key, const QString& Name, double Default)
{
    // An integer stored under this name is not widened: after writing the int 5, this returns
    // Default.
    const double* v = storedAs<double>(Key, Name);
    return v ? *v : Default;
}

QString ReadRegValue(const QString& Key, const QString& Name, const QString& Default)
{
    const QString* v = storedAs<QString>(Key, Name);
    return v ? *v : Default;
}

// Without this overload a string literal would pick the bool one, since pointer to bool is a
// built-in conversion and beats the one to QString.
QString ReadRegValue(const QString& Key, const QString& Name, const char* Default)
{
    return ReadRegValue(Key, Name, QString::fromUtf8(Default));
}

void WriteRegValue(const QString& Key, const QString& Name, bool Value)
{
    TKeyStore::Instance().SetValue(Key, Name, qint64(Value ? 1 : 0));
}

void WriteRegValue(const QString& Key, const QString& Name, int Value)
{
    // Widened because the integer and bool readers look for a qint64 only.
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

// Keeps a literal from being stored as the boolean 1, as with the matching reader.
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

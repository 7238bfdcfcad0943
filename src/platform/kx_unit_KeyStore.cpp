// kx_unit_KeyStore.cpp: the typed per-user key store that stands in for the registry
#include "platform/kx_unit_KeyStore.h"
#include "platform/kx_unit_AppPaths.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>

// Keeps typed values under case-folded key paths in a sorted map and mirrors them in a JSON file.
// Instance() loads the file once; lookups then use the map alone, and a change goes through
// changed(), which writes the whole store at once or leaves it pending for the outermost
// TKeyStoreBatch. load() sets m_damaged or m_readOnly and write() obeys both: a damaged file is
// moved aside first, and a read-only store stays in memory. Keys pass through folded() before they
// meet the map, and a new method has to do the same.
Q_LOGGING_CATEGORY(lcKxKeyStore, "kavorex.keystore", QtWarningMsg)

// File layout: {"keys": [{"path": "\\software\\...", "values": {"Name": {"integer": 1}}}]}.
// A value is an object with exactly one member whose name is its type, so the type survives
// the round trip and a hand-edited file stays readable.
namespace {

const QString kInteger = QStringLiteral("integer");
const QString kDouble = QStringLiteral("double");
const QString kString = QStringLiteral("string");

QJsonObject valueToJson(const TKeyValue& Value)
{
    if (const auto* i = std::get_if<qint64>(&Value))
        return QJsonObject { { kInteger, QJsonValue(*i) } };
    if (const auto* d = std::get_if<double>(&Value))
        return QJsonObject { { kDouble, *d } };
    return QJsonObject { { kString, std::get<QString>(Value) } };
}

bool valueFromJson(const QJsonValue& Json, TKeyValue& Value)
{
    const QJsonObject o = Json.toObject();
    if (!Json.isObject() || o.size() != 1)
        return false;
    const QJsonValue v = o.begin().value();
    const QString type = o.begin().key();
    if (type == kInteger && v.isDouble()) {
        // A JSON number that is not a whole number is not an integer value.
        const qint64 i = v.toInteger(std::numeric_limits<qint64>::min());
        // toInteger gives the minimum both for a refused number and for a stored minimum; the
        // double tells them apart. 1.5 comes back as the minimum, differs from -2^63 and is
        // refused, while a stored -9223372036854775808 passes.
        if (i == std::numeric_limits<qint64>::min() && v.toDouble() != double(i))
            return false;
        Value = i;
        return true;
    }
    if (type == kDouble && v.isDouble()) {
        Value = v.toDouble();
        return true;
    }
    if (type == kString && v.isString()) {
        Value = v.toString();
        return true;
    }
    return false;
}

} // namespace

std::unique_ptr<TKeyStore> TKeyStore::s_instance;

TKeyStore& TKeyStore::Instance()
{
    if (!s_instance)
        s_instance.reset(new TKeyStore());
    return *s_instance;
}

void TKeyStore::Reset()
{
    s_instance.reset();
}

TKeyStore::TKeyStore()
    : m_fileName(KeyStoreFile())
{
    load();
}

QString TKeyStore::folded(const QString& Key)
{
    // Splitting drops the empty parts: "\Software\\Kavorex\" becomes "software\kavorex". An empty
    // result stands for the root.
    const QStringList parts = Key.split(u'\\', Qt::SkipEmptyParts);
    return parts.join(u'\\').toCaseFolded();
}

void TKeyStore::load()
{
    QFile file(m_fileName);
    // A missing file is neither damaged nor read-only, so the first write may create it.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcKxKeyStore) << "cannot read" << m_fileName << file.errorString();
        // Writing would replace contents that were never seen.
        m_readOnly = true;
        return;
    }
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // Tested before the parse result: a text cut short by a read error would otherwise pass for a
    // damaged file and be renamed aside.
    if (file.error() != QFileDevice::NoError) {
        m_readOnly = true;
        return;
    }
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !doc.object().value(u"keys").isArray()) {
        qCWarning(lcKxKeyStore) << "damaged" << m_fileName << error.errorString();
        m_damaged = true;
        return;
    }
    // Whatever part cannot be understood marks the file damaged, so it is kept aside before
    // a write would drop that part.
    for (const QJsonValue& k : doc.object().value(u"keys").toArray()) {
        const QJsonObject key = k.toObject();
        const QString path = key.value(u"path").toString();
        if (!k.isObject() || folded(path).isEmpty() || !key.value(u"values").isObject()) {
            m_damaged = true;
            continue;
        }
        // Two entries whose paths fold alike merge here. The first spelling of the path stays; a
        // value name found in both takes the later value.
        TKey& stored = m_keys[folded(path)];
        if (stored.Path.isEmpty())
            stored.Path = path;
        const QJsonObject values = key.value(u"values").toObject();
        for (auto it = values.begin(); it != values.end(); ++it) {
            TKeyValue value;
            if (valueFromJson(it.value(), value))
                stored.Values[it.key().toCaseFolded()] = { it.key(), value };
            else
                m_damaged = true;
        }
    }
}

bool TKeyStore::KeyExists(const QString& Key) const
{
    const QString k = folded(Key);
    if (k.isEmpty() || m_keys.count(k))
        return true; // the root always exists
    // Subkeys of k are contiguous in the sorted map, right from k + "\" on.
    const QString below = k + u'\\';
    // The search starts at the backslash, not at k: for "a", the unrelated key "a b" sorts before
    // "a\" and is passed over, while "a\b" is found.
    auto it = m_keys.lower_bound(below);
    return it != m_keys.end() && it->first.startsWith(below);
}

// The pointer leads into the map: SetValue on the same name changes what it points to, and
// deleting the key or calling Reset leaves it dangling.
const TKeyValue* TKeyStore::Value(const QString& Key, const QString& Name) const
{
    auto key = m_keys.find(folded(Key));
    if (key == m_keys.end())
        return nullptr;
    auto value = key->second.Values.find(Name.toCaseFolded());
    return value == key->second.Values.end() ? nullptr : &value->second.second;
}

void TKeyStore::SetValue(const QString& Key, const QString& Name, const TKeyValue& Value)
{
    const QString k = folded(Key);
    if (k.isEmpty())
        return; // values live in named keys only
    TKey& key = m_keys[k];
    if (key.Path.isEmpty())
        key.Path = Key;
    const QString name = Name.toCaseFolded();
    auto it = key.Values.find(name);
    // Variants are equal only when both type and value agree, so replacing integer 1 by double 1.0
    // is a change. An equal value causes no write and keeps the old spelling of its name.
    if (it != key.Values.end() && it->second.second == Value)
        return;
    key.Values[name] = { Name, Value };
    changed();
}

void TKeyStore::CreateKey(const QString& Key)
{
    const QString k = folded(Key);
    if (k.isEmpty() || m_keys.count(k))
        return;
    m_keys[k].Path = Key;
    changed();
}

void TKeyStore::DeleteKey(const QString& Key)
{
    const QString k = folded(Key);
    const size_t before = m_keys.size();
    // Deleting the root empties the store.
    if (k.isEmpty()) {
        m_keys.clear();
    } else {
        m_keys.erase(k);
        const QString below = k + u'\\';
        auto first = m_keys.lower_bound(below);
        auto last = first;
        while (last != m_keys.end() && last->first.startsWith(below))
            ++last;
        m_keys.erase(first, last);
    }
    // Erasing can only shrink the map, so an equal size means that nothing was removed and no
    // write is due.
    if (m_keys.size() != before)
        changed();
}

void TKeyStore::changed()
{
    if (m_batch > 0)
        m_pending = true;
    else
        write();
}

void TKeyStore::write()
{
    m_pending = false;
    if (m_readOnly)
        return;
    // A filled m_damagedCopy marks the move as done. Without that test the next write would move
    // away the good file just written.
    if (m_damaged && m_damagedCopy.isEmpty()) {
        const QString copy = ConfigFolder() + QStringLiteral("registry.damaged-")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) + QStringLiteral(".json");
        if (!QFile::rename(m_fileName, copy)) {
            qCWarning(lcKxKeyStore) << "cannot move the damaged store aside; changes are not saved";
            m_readOnly = true;
            return;
        }
        m_damagedCopy = copy;
    }
    QJsonArray keys;
    for (const auto& [folded, key] : m_keys) {
        QJsonObject values;
        // The map is sorted by folded names; the file gets the spelling kept in value.first.
        for (const auto& [name, value] : key.Values)
            values.insert(value.first, valueToJson(value.second));
        keys.append(QJsonObject { { QStringLiteral("path"), key.Path }, { QStringLiteral("values"), values } });
    }
    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    QSaveFile file(m_fileName);
    // commit() replaces the old file only after the whole text was written. On failure the old
    // file stays, and the changes remain in memory for the next write.
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(QJsonObject { { QStringLiteral("keys"), keys } }).toJson()) < 0 || !file.commit())
        qCWarning(lcKxKeyStore) << "cannot write" << m_fileName << file.errorString();
}

TKeyStoreBatch::TKeyStoreBatch()
{
    ++TKeyStore::Instance().m_batch;
}

TKeyStoreBatch::~TKeyStoreBatch()
{
    TKeyStore& store = TKeyStore::Instance();
    // A Reset inside the batch leaves a fresh store with no batch open.
    if (store.m_batch > 0 && --store.m_batch == 0 && store.m_pending)
        store.write();
}

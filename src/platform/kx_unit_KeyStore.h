// kx_unit_KeyStore.h: the typed per-user key store that stands in for the registry
#pragma once
#include <QString>
#include <map>
#include <memory>
#include <variant>

/// A stored value keeps its type; a reader asking for another type gets its default.
/// Booleans are stored as integers 0/1.
using TKeyValue = std::variant<qint64, double, QString>;

/// Keys are backslash paths ("\software\Orvandel\Kavorex\Defaults"); keys and value names
/// compare without regard to letter case, and empty path parts are ignored, so "\a\b\" and
/// "A\B" are one key. A key exists when it was created or a key below it exists.
///
/// The store lives in KeyStoreFile() as JSON. It is read once, on first use, and kept in
/// memory. Every change is written at once (atomically, through QSaveFile) so a crash loses
/// nothing, except inside a TKeyStoreBatch, which writes once when the outermost batch ends.
///
/// A damaged store file reads as an empty store (all defaults). Before the first write the
/// damaged file is renamed aside (registry.damaged-<date>.json), so it is never replaced by
/// less than it held without a copy; if it cannot be moved aside, or the file exists but
/// cannot be read, the store keeps changes in memory only for this run.
///
/// Used on the user-interface thread only.
class TKeyStore
{
public:
    /// The one store, opened on first use.
    static TKeyStore& Instance();
    /// Forgets the store in memory; the next use reads KeyStoreFile() again (tests change
    /// XDG_CONFIG_HOME between cases). Pending batch writes are dropped.
    static void Reset();

    bool KeyExists(const QString& Key) const;
    /// nullptr when the key or the value is missing.
    const TKeyValue* Value(const QString& Key, const QString& Name) const;
    /// Creates the key (and so every key above it) when needed.
    void SetValue(const QString& Key, const QString& Name, const TKeyValue& Value);
    void CreateKey(const QString& Key);
    /// Removes the key with all keys below it.
    void DeleteKey(const QString& Key);

    /// The file could not be understood when it was read.
    bool Damaged() const { return m_damaged; }
    /// Where a damaged file was moved before the first write; empty when none was.
    const QString& DamagedCopy() const { return m_damagedCopy; }
    /// Changes are kept in memory only (the existing file cannot be read or moved aside).
    bool ReadOnly() const { return m_readOnly; }

private:
    friend class TKeyStoreBatch;
    struct TKey
    {
        QString Path; // as first written
        std::map<QString, std::pair<QString, TKeyValue>> Values; // folded name -> (name, value)
    };

    TKeyStore();
    void load();
    void changed();
    void write();
    static QString folded(const QString& Key);

    QString m_fileName;
    std::map<QString, TKey> m_keys; // folded path -> key; sorted, so a key's subkeys follow it
    bool m_damaged = false;
    bool m_readOnly = false;
    QString m_damagedCopy;
    int m_batch = 0;
    bool m_pending = false;

    static std::unique_ptr<TKeyStore> s_instance;
};

/// Groups many changes (saving all settings at exit) into one write of the store file.
class TKeyStoreBatch
{
public:
    TKeyStoreBatch();
    ~TKeyStoreBatch();
    TKeyStoreBatch(const TKeyStoreBatch&) = delete;
    TKeyStoreBatch& operator=(const TKeyStoreBatch&) = delete;
};

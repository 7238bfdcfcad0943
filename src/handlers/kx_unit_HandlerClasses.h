// kx_unit_HandlerClasses.h: the file handlers that decide which files a scan examines and how
#pragma once
#include "base/kx_unit_StringList.h"
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <vector>

class TLibFolderItem;

/// One named kind of file and the extensions it claims. Fields carry the names of the
/// registry values that store them.
class THandler
{
public:
    QString Title; // the key in the list
    TStringList Extensions { true, TDuplicates::Ignore }; // ".MP3"; sorted, case ignored
    QString Description;
    QString String; // stored and shown, never interpreted
    bool Active = true;
    bool Internal = true; // stored only
    QString ExternalDLL; // stored only: no library is loaded for a handler
    QString Help; // the info tip of the handler's row
    bool Editable = false; // stored only

    /// The extensions joined by single blanks, in list order.
    QString ExtensionText() const;
    bool Claims(QStringView Extension) const;
    /// Claims the name's extension, or the name ends in one of its extensions that hold a
    /// dot of their own (".TAR.GZ") and the name is more than that.
    bool ClaimsFile(QStringView FileName) const;
};

/// The handlers, sorted by title (case ignored); owns them.
class THandlerList
{
public:
    /// Where the list lives in the key store: one numbered subkey per handler.
    static const QString RegistryKey;

    THandlerList() = default;
    THandlerList(const THandlerList&) = delete;
    THandlerList& operator=(const THandlerList&) = delete;

    int Count() const { return int(m_handlers.size()); }
    THandler* Handlers(int Index) const { return m_handlers[size_t(Index)].get(); }
    /// The handler with that title (case ignored), or nullptr.
    THandler* Find(QStringView Title) const;
    /// Takes Handler into its sorted place; throws EKavorex when its title is already present.
    void Add(std::unique_ptr<THandler> Handler);
    void Clear() { m_handlers.clear(); }

    /// The extension of a file name: from its last dot on, when that dot lies in the last
    /// path component; empty otherwise.
    static QStringView FileExtension(QStringView FileName);

    bool isFileInHander(QStringView Title, QStringView FileName) const;
    bool isExtHandlerActive(QStringView Title) const;
    /// The Active flag of the first handler, in list order, that claims Extension.
    bool isFileExtActive(QStringView Extension) const;

    void AddDefExt(const QString& Title, const QString& Description, bool Editable, const QStringList& Extensions,
        const QString& Help, const QString& StringText);
    /// Deletes the stored list and installs the built-in table.
    void LoadDefaultHandlers();
    /// The stored list, plus the later handlers it lacks (7Z, TAR, ISO, M4A, OPUS, AIFF, Video,
    /// Documents, Images: lists stored before they existed); the built-in table when none is stored. Throws EKavorex when two
    /// stored handlers share a title.
    void LoadFromRegistry();
    void SaveToRegistry() const;

    /// Runs every reader whose active handler claims the file's extension, in the fixed order
    /// of the readers, filling Entry's tags. A reader that fails records nothing; an error
    /// escaping a reader reaches the caller. False when a container or document reader could
    /// not make sense of a file its handler claims (damaged or not what its name says).
    bool ProcessFile(const QString& FileName, TLibFolderItem& Entry, TStringList* Captions) const;

private:
    std::vector<std::unique_ptr<THandler>> m_handlers; // invariant: sorted by CompareText of Title, titles unique
};

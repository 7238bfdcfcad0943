// kx_unit_PgPublish.cpp: a volume's folders and entries as COPY rows, in one transaction
#include "postgres/kx_unit_PgPublish.h"
#include "base/kx_unit_Error.h"
#include "base/kx_unit_Progress.h"
#include "model/kx_unit_Checksum.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_LibCounts.h"
#include "model/kx_unit_TagClasses.h"
#include "postgres/kx_unit_PgConnection.h"
#include "postgres/kx_unit_PgTransaction.h"
#include <limits>
#include <unordered_map>

namespace {

// Rows sent between two progress reports; each report is also where a Stop is looked for.
constexpr int kEntriesBetweenReports = 4096;

// The database cannot hold U+0000 nor half of a UTF-16 pair: such a text is refused by the
// name of what holds it, never changed on the way.
QByteArray storableUtf8(QStringView Text, const std::function<QString()>& Owner)
{
    // Each half of a UTF-16 pair checks its neighbour, so a high surrogate at the end, a low one
    // at the start, or two of the same half in a row are refused, while D83D DE00 passes at both
    // positions. Owner is only called once a text is refused, so its path is not built for texts
    // that pass.
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        bool broken = c.unicode() == 0;
        if (c.isHighSurrogate())
            broken = i + 1 >= Text.size() || !Text[i + 1].isLowSurrogate();
        else if (c.isLowSurrogate())
            broken = i == 0 || !Text[i - 1].isHighSurrogate();
        if (broken)
            throw EKavorex(
                QStringLiteral("A name or text the shared catalogue cannot hold (NUL or broken character): %1")
                    .arg(Owner()));
    }
    return Text.toUtf8();
}

// A text as one field of a COPY row in text format.
void appendField(QByteArray& Row, QStringView Text, const std::function<QString()>& Owner)
{
    // Escaping byte by byte is sound because every byte of a multi-byte UTF-8 character is 0x80 or
    // above and cannot equal a backslash, tab or line end. A text that reads \N goes out as \\N
    // and so stays apart from the NULL mark, and an empty text becomes an empty field, not NULL.
    for (const char b : storableUtf8(Text, Owner)) {
        switch (b) {
        case '\\':
            Row += "\\\\";
            break;
        case '\t':
            Row += "\\t";
            break;
        case '\n':
            Row += "\\n";
            break;
        case '\r':
            Row += "\\r";
            break;
        default:
            Row += b;
        }
    }
}

// Digits and a minus sign have no meaning to COPY, so this field skips the escaping of
// appendField.
void appendNumber(QByteArray& Row, qint64 Value)
{
    Row += QByteArray::number(Value);
}

// 17 significant digits: every double reads back as the same double.
void appendDouble(QByteArray& Row, double Value)
{
    // 0.1 goes out as 0.10000000000000001. The exact round trip matters beyond display: the date
    // is part of a volume's identity and is compared with plain equality, here and when pulling.
    Row += QByteArray::number(Value, 'g', 17);
}

// The totals stored in the kx_volume row, so that the catalogue's counts can be summed from the
// volumes without reading folders or entries.
struct TVolumeCounts
{
    qint64 Folders = 0;
    qint64 Files = 0;
    // Held within 0 and the largest qint64 by countVolume.
    qint64 Size = 0;
};

// The volume's share of the library's counts, by the library's own counting rule.
TVolumeCounts countVolume(TLibNode* VolumeNode)
{
    TLibCounts counts;
    counts.AddVolume(VolumeNode);
    // The clamp is done in 128 bits before narrowing: a total of 2^63 is stored as
    // 9223372036854775807 and a negative one as 0, where a bare cast would change the value.
    const __int128 maxSize = std::numeric_limits<qint64>::max();
    return { counts.Folders, counts.Files,
        qint64(counts.Size > maxSize ? maxSize
                : counts.Size < 0    ? 0
                                     : counts.Size) };
}

// The volumes that Where picks, with their folders and entries; the number of volumes.
int deleteVolumes(TPgConnection& Connection, const QByteArray& Where, const TPgParams& Params)
{
    // Where is pasted into the SQL, so callers pass fixed text with $n and put the values in
    // Params. The same Params serve all three statements. The volume rows must go last, because
    // the first two deletes find their ids through them.
    const QByteArray volumes = "(SELECT id FROM kx_volume WHERE " + Where + ")";
    Connection.Exec("DELETE FROM kx_entry WHERE volume_id IN " + volumes, Params);
    Connection.Exec("DELETE FROM kx_folder WHERE volume_id IN " + volumes, Params);
    return Connection.Exec("DELETE FROM kx_volume WHERE " + Where, Params).Affected();
}

// Works out everything it can from the tree first, then opens the transaction and does lock,
// delete, volume row, folders and entries in that order. Commit is the last step, so an exception
// from any of them leaves before it.
void publishVolume(
    TPgConnection& Connection, TLibNode* VolumeNode, TProgress& Progress, const std::function<void()>& Midway)
{
    const TLibFolder* volume = VolumeNode->Folder();
    if (!volume)
        throw EKavorex(QStringLiteral("Not a volume: %1").arg(VolumeNode->Text()));
    const TVolumeCounts counts = countVolume(VolumeNode);

    // The subtree in pre-order, the volume itself first. A node's index here becomes its folder id
    // in the catalogue: for volume A holding B (with C inside) and then D, the ids are A 0, B 1, C
    // 2, D 3. A parent therefore has a lower id than its children, and pullVolume relies on that
    // when it reads the folders ordered by id.
    std::vector<TLibNode*> nodes;
    for (TLibNode* node = VolumeNode; node && (node == VolumeNode || node->HasAsParent(VolumeNode));
         node = node->GetNext())
        nodes.push_back(node);
    // Turns a parent pointer back into its id. The lookup uses at(), which throws for a parent
    // outside the subtree, so VolumeNode has to be a top-level node.
    std::unordered_map<const TLibNode*, int> idOf;
    for (size_t i = 0; i < nodes.size(); ++i)
        idOf.emplace(nodes[i], int(i));

    TPgTransaction transaction(Connection);
    auto owner = [volume] { return volume->Name; };
    // Checked once and used for the lock, the delete and the insert alike, so all three speak of
    // the same identity.
    const QByteArray title = storableUtf8(volume->Name, owner);
    const QByteArray serial = storableUtf8(volume->Serial, owner);
    const QByteArray date = QByteArray::number(volume->Date, 'g', 17);
    // Publishers of the same volume wait for each other here, so each replaces a whole volume.
    Connection.Exec("SELECT pg_advisory_xact_lock(hashtextextended($1 || chr(9) || $2 || chr(9) || $3, 0))",
        { title, serial, date });
    // Must come after the lock: otherwise two publishers could both delete the old volume and then
    // both insert their own. When the volume was never published this deletes nothing, which is
    // fine, so the count is not looked at.
    deleteVolumes(Connection, "title = $1 AND serial = $2 AND date_added = $3", { title, serial, date });
    // Bytes is only a view into the result, and that result is a temporary that dies with this
    // statement; toByteArray makes the copy that the COPY rows below use as volume_id.
    const QByteArray id
        = Connection
              .Exec("INSERT INTO kx_volume (title, serial, date_added, category, comments, location, "
                    "source_path, size, folder_count, file_count) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, "
                    "$9, $10) RETURNING id",
                  { title, serial, date, storableUtf8(volume->Category, owner), storableUtf8(volume->Comments, owner),
                      storableUtf8(volume->Location, owner), storableUtf8(volume->SourcePath, owner),
                      QByteArray::number(counts.Size), QByteArray::number(counts.Folders),
                      QByteArray::number(counts.Files) })
              .Bytes(0, 0)
              .toByteArray();

    // The fields of a row must follow the column list exactly, with a tab between them and a line
    // feed at the end.
    Connection.Copy(
        "COPY kx_folder (volume_id, id, parent_id, name, date, category, comments, location, level) FROM STDIN",
        [&](const auto& Put) {
            QByteArray row;
            for (size_t i = 0; i < nodes.size(); ++i) {
                const TLibFolder* folder = nodes[i]->Folder();
                // A node without a folder gets no row but still uses up its index, so stored ids
                // may have gaps; the readers leave empty slots for them.
                if (!folder)
                    continue;
                auto folderOwner = [folder] { return LibraryPath(folder); };
                row.clear();
                row += id + '\t';
                appendNumber(row, qint64(i));
                row += '\t';
                // Only the volume's own node has no parent, and its NULL parent_id is how
                // pullVolume and readFolders recognise the volume's root folder.
                if (nodes[i]->Parent())
                    appendNumber(row, idOf.at(nodes[i]->Parent()));
                else
                    row += "\\N";
                row += '\t';
                appendField(row, folder->Name, folderOwner);
                row += '\t';
                appendDouble(row, folder->Date);
                row += '\t';
                appendField(row, folder->Category, folderOwner);
                row += '\t';
                appendField(row, folder->Comments, folderOwner);
                row += '\t';
                appendField(row, folder->Location, folderOwner);
                row += '\t';
                appendNumber(row, nodes[i]->Level());
                row += '\n';
                Put(row);
            }
        });
    if (Midway)
        Midway();

    // folder_id is the same index i that the folder rows used, and position is the entry's place
    // in its folder. Readers order by the two to get the published order back.
    Connection.Copy("COPY kx_entry (volume_id, folder_id, position, name, size, date, kind, category, comments, tags, "
                    "checksum) FROM STDIN",
        [&](const auto& Put) {
            QByteArray row;
            qint64 sent = 0;
            for (size_t i = 0; i < nodes.size(); ++i) {
                const TLibFolder* folder = nodes[i]->Folder();
                for (int n = 0; folder && n < folder->Count(); ++n) {
                    const TLibFolderItem* entry = folder->Items(n);
                    auto entryOwner = [entry] { return EntryLibraryPath(entry); };
                    row.clear();
                    row += id + '\t';
                    appendNumber(row, qint64(i));
                    row += '\t';
                    appendNumber(row, n);
                    row += '\t';
                    appendField(row, entry->Name(), entryOwner);
                    row += '\t';
                    appendNumber(row, entry->Size);
                    row += '\t';
                    appendDouble(row, entry->Date);
                    row += entry->IsFolder ? "\tD\t" : "\tF\t";
                    appendField(row, entry->Category(), entryOwner);
                    row += '\t';
                    appendField(row, entry->Comments(), entryOwner);
                    row += '\t';
                    // Without tags the field stays empty, which COPY stores as an empty text;
                    // readers take that as no tags.
                    if (entry->Tags() && !entry->Tags()->Items.isEmpty())
                        appendField(row, entry->Tags()->Text(), entryOwner);
                    row += '\t';
                    // Only what stands for bytes of its own has a content checksum.
                    const TEntryChecksum checksum
                        = IsContentEntry(*entry) ? ReadEntryChecksum(*entry) : TEntryChecksum {};
                    // Any other state is stored as NULL, and the content duplicate search passes
                    // over such rows. It recognises a malformed checksum by a NULL here together
                    // with a checksum= line in the tags.
                    if (checksum.State == TChecksumState::Present)
                        row += checksum.Value.Text().toLatin1();
                    else
                        row += "\\N";
                    row += '\n';
                    Put(row);
                    // The first check falls after row 4096, the next after row 8192. Throwing out
                    // of the fill function abandons the COPY, and the exception then passes Commit
                    // by.
                    if (++sent % kEntriesBetweenReports == 0) {
                        Progress.ShowProgress(LibraryPath(folder), 0);
                        if (Progress.IsStopped())
                            throw EKavorex(QStringLiteral("Publishing stopped; the shared catalogue is unchanged"));
                    }
                }
            }
        });
    transaction.Commit();
}

} // namespace

// Wraps the work so that the progress object is marked stopped again on both ways out, success and
// exception.
void PublishVolume(
    TPgConnection& Connection, TLibNode* VolumeNode, TProgress& Progress, const std::function<void()>& Midway)
{
    // Running, so Stop can end it, without an action's lines of its own.
    Progress.SetStopped(false);
    try {
        publishVolume(Connection, VolumeNode, Progress, Midway);
    } catch (...) {
        Progress.SetStopped(true);
        throw;
    }
    Progress.SetStopped(true);
}

// Goes by title alone, so volumes that share it but differ in serial or date all go together.
void RemoveVolume(TPgConnection& Connection, const QString& Title)
{
    TPgTransaction transaction(Connection);
    // Zero counts volume rows only. The throw leaves before Commit.
    if (deleteVolumes(Connection, "title = $1", { Title.toUtf8() }) == 0)
        throw EKavorex(QStringLiteral("Volume not found: %1").arg(Title));
    transaction.Commit();
}

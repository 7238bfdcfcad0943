// kx_unit_StringList.h: a list of text lines, optionally sorted, with the duplicate rules of the lists
#pragma once
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// A small object a line may carry (the icon cache keeps an image index this way).
class TListObject
{
public:
    virtual ~TListObject() = default;
};

class TextObj final : public TListObject
{
public:
    explicit TextObj(int ImageIndex = 0)
        : Index(ImageIndex)
    {
    }
    int Index;
};

enum class TDuplicates { Accept, Ignore, Error };

// Lines compare with CompareText (case-insensitive). A sorted list keeps its lines in that
// order; Add of a line that is already present follows Duplicates: Ignore leaves the list
// unchanged and returns the existing index, Error returns -1 without adding.
class TStringList
{
public:
    explicit TStringList(bool Sorted = false, TDuplicates Duplicates = TDuplicates::Accept);
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    int Count() const { return int(m_lines.size()); }
    const QString& operator[](int Index) const { return m_lines[size_t(Index)].Text; }
    const QString& Strings(int Index) const { return m_lines[size_t(Index)].Text; }
    void SetString(int Index, const QString& Text); // keeps order only for unsorted lists
    TListObject* Objects(int Index) const { return m_lines[size_t(Index)].Object.get(); }

    bool Sorted() const { return m_sorted; }
    TDuplicates Duplicates() const { return m_duplicates; }

    int Add(const QString& Text, std::unique_ptr<TListObject> Object = nullptr);
    void Insert(int Index, const QString& Text); // unsorted lists only; sorted lists Add
    void Delete(int Index);
    void Clear();
    int IndexOf(const QString& Text) const;
    // Sorted lists: binary search; Index is where the line is or would go.
    bool Find(const QString& Text, int& Index) const;

    // key=value access; keys compare case-insensitively.
    static QString NameOf(const QString& Line);
    static QString ValueOf(const QString& Line);
    QString Names(int Index) const { return NameOf(Strings(Index)); }
    QString ValueFromIndex(int Index) const { return ValueOf(Strings(Index)); }
    int IndexOfName(const QString& Name) const;
    QString Values(const QString& Name) const;

    QStringList ToStringList() const;
    void Assign(const QStringList& Lines); // Clear then Add each, under this list's rules
    // All lines, each followed by CR LF.
    QString Text() const;
    // Replaces the lines by Text split at CR LF, CR or LF (a last empty piece is dropped).
    void SetText(const QString& Text);

private:
    struct Line
    {
        QString Text;
        std::unique_ptr<TListObject> Object;
    };
    std::vector<Line> m_lines;
    bool m_sorted;
    TDuplicates m_duplicates;
};

// Splits at CR LF, CR or LF; a text that ends with a line break gives no empty last line.
QStringList SplitTextLines(const QString& Text);

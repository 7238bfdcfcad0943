// kx_unit_TagClasses.h: the tag record of a file entry and the conversions between tag and caption lists
#pragma once
#include <QString>
#include <QStringList>

class TLibFolderItem;
class TStringList;

// Key=value lines in the order their keys first arrived. Keys compare without regard to case.
class TTagInfo
{
public:
    explicit TTagInfo(TStringList* Captions);
    TTagInfo(const TTagInfo&) = delete;
    TTagInfo& operator=(const TTagInfo&) = delete;

    QStringList Items;
    /// Not owned: the caption list that takes each new key while a reader fills the record
    /// (null: keys are not collected).
    TStringList* Captions;

    // The one way readers add values. An empty value or the text "0" is never recorded, so a
    // zero number leaves the key out and an existing line keeps its value. The integer's own
    // width and signedness decide how it reads, hence one overload per type.
    void SetTag(const QString& Key, const QString& Value);
    void SetTag(const QString& Key, quint8 Value);
    void SetTag(const QString& Key, qint8 Value);
    void SetTag(const QString& Key, quint16 Value);
    void SetTag(const QString& Key, qint16 Value);
    void SetTag(const QString& Key, qint32 Value);
    void SetTag(const QString& Key, quint32 Value);
    void SetTag(const QString& Key, qint64 Value);
    void SetTag(const QString& Key, double Value);

    // Every line followed by CR LF; SetText replaces Items by the lines of Text, with the old
    // FLAC key "Samples " read as "Samples".
    QString Text() const;
    void SetText(const QString& Text);
};

/// The value of the line of Key (any case) in Tags; empty without one or without Tags.
QString TagValue(const TTagInfo* Tags, QStringView Key);

// A floating-point value as the record stores it: shortest general form with up to 15
// significant digits, the decimal separator of the default locale, no group separators.
// Not-finite values give an empty text.
QString TagFloatText(double Value);

// Narrows Accumulator to the lines Tags shares with it (same key, same value); an empty
// Accumulator takes every line of Tags. Values that differ only in letter case count as
// different: tag values are what the user edits, so "ABBA" and "Abba" must stay visible as
// a difference.
void CommonTags(const QStringList& Tags, QStringList& Accumulator);
// Sets in Target every key of Source whose value is neither empty nor "0".
void MergeTags(const QStringList& Source, QStringList& Target);
// key=value to caption=value through Captions (key=caption lines); unknown keys get an empty caption.
void TagsToCaptions(const QStringList& Source, QStringList& Target, const TStringList& Captions);
// caption=value back to key=value; unknown captions get an empty key.
void CaptionsToTags(const QStringList& Source, QStringList& Target, const TStringList& Captions);
// The captions of every key=caption line, in order.
void CaptionList(const TStringList& Captions, QStringList& Target);
// caption=key for every key=caption line, in order.
void InvertCaptions(const TStringList& Captions, QStringList& Target);

// The entry's tag record, made on first use: most entries have no tags, and a library of a
// million entries should not hold a million empty records.
TTagInfo& EntryTags(TLibFolderItem& Entry);

// kx_unit_Texts.h: the texts the program shows, looked up process-wide as tr() is
#pragma once
#include "base/kx_unit_DisplayText.h"
#include <QLocale>
#include <QString>
#include <QStringList>

class TBuiltInTexts;

/// Makes Texts the table GetText reads (nullptr: none, every text is empty). The table is not
/// owned; its owner installs it for its life.
void InstallTexts(const TBuiltInTexts* Texts);

/// The text of Key as stored in Texts, its surrounding quotes taken off; empty for an unknown key.
QString StoredText(const TBuiltInTexts& Texts, const QString& Key);
/// The language text for Key from the installed table; empty for an unknown key or without one.
QString GetText(const QString& Key);
/// A language text with its "%s" places filled by Args in order ("%%" is a "%"); a place
/// without an argument stays empty.
QString FormatText(const QString& Format, const QStringList& Args);
/// The form of Format for Count: a text may hold a form for one and one for any other count,
/// separated by "|" ("%s file|%s files"); a text without "|" serves every count.
QString PluralForm(const QString& Format, qint64 Count);

/// The locale of the language in use, for the month and day names of date texts (their
/// formats stay the system's); the system's own while the built-in texts are shown.
QLocale TextLocale();
void SetTextLocale(const QLocale& Locale);
/// The manual the help commands open: the language's own, else the program's (empty: the
/// program's).
QString ManualFile();
void SetManualFile(const QString& FileName);
/// A date in the system's formats with the names of the language in use (TextLocale), as
/// every other text the program shows.
QString DateText(TDateTime D);
/// GroupedNumber of the scaled size, and for units 1 and 2 a blank and the unit's language text.
QString SizeText(int Unit, double Bytes);
/// What SizeText writes after the number: empty for bytes, else a blank and the unit's text.
QString SizeUnitSuffix(int Unit);

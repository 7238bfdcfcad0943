// tst_kx_unit_TextFormat.cpp: fields, qualifiers, sizes and dates of the exchanged text line
#include "exchange/kx_unit_TextFormat.h"
#include "exchange/kx_unit_TextRecords.h"
#include <QStringEncoder>
#include <QtTest>

// Checks how a line of exchanged text is written and read back, from its separators and qualifiers
// to the sizes and dates in its fields. Qt Test fills each test's table from the slot of the same
// name ending in _data, then calls the test once per row, where QFETCH picks up the columns by
// name and type. Writers and readers are also checked against each other: what FieldValue is
// expected to write goes through SplitFields and SplitRecords, and what DateText returns goes
// through ReadDateText. The class holds no data, so no row depends on another.
class TestTextFormat : public QObject
{
    Q_OBJECT
private slots:
    void separatorAndQualifierChoices_data();
    void separatorAndQualifierChoices();
    void splitFields_data();
    void splitFields();
    void splitRecords_data();
    void splitRecords();
    // Shares the table of splitRecords, so a row added there is checked both on the whole text and
    // character by character.
    void splitRecordsInPieces_data() { splitRecords_data(); }
    void splitRecordsInPieces();
    void stripQualifier_data();
    void stripQualifier();
    void fieldValueReadsBack_data();
    void fieldValueReadsBack();
    void fieldText8IsFieldValueInUtf8_data();
    void fieldText8IsFieldValueInUtf8();
    void readSize_data();
    void readSize();
    void datesReadBackInEveryLocale_data();
    void datesReadBackInEveryLocale();
    void readDateForms_data();
    void readDateForms();
};

void TestTextFormat::separatorAndQualifierChoices_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("qualifier");
    QTest::newRow("comma") << "Comma"
                           << ","
                           << "Comma";
    QTest::newRow("tab") << "Tab"
                         << "\t"
                         << "Tab";
    // As a separator this name stands for two characters, CR and LF, while as a qualifier it has
    // no special meaning and stays as typed.
    QTest::newRow("new line") << "New Line"
                              << "\r\n"
                              << "New Line";
    // The same text is treated differently by the two functions: blanks are part of a separator
    // but are trimmed from a qualifier, so " ;; " gives " ;; " and ";;".
    QTest::newRow("custom text stays whole") << " ;; "
                                             << " ;; "
                                             << ";;";
    // Only the exact spelling of a name is translated; "comma" is a literal separator of five
    // letters.
    QTest::newRow("letter case matters") << "comma"
                                         << "comma"
                                         << "comma";
    QTest::newRow("blanks and controls around") << "\t\" \r\n"
                                                << "\t\" \r\n"
                                                << "\"";
    // A qualifier of blanks trims down to the empty string, which means no quoting in the
    // splitting tests below.
    QTest::newRow("only blanks") << "   "
                                 << "   "
                                 << "";
}

void TestTextFormat::separatorAndQualifierChoices()
{
    QFETCH(QString, choice);
    QFETCH(QString, separator);
    QFETCH(QString, qualifier);
    QCOMPARE(SeparatorText(choice), separator);
    QCOMPARE(QualifierText(choice), qualifier);
}

void TestTextFormat::splitFields_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("qualifier");
    QTest::addColumn<QStringList>("fields");
    const QString q = QStringLiteral("\"");
    // A backslash escapes nothing: the comma after it still separates, and the field keeps the
    // backslash. The blank in "12 345" also stays.
    QTest::newRow("plain") << "CD1,Music\\,a.mp3,12 345"
                           << "," << q << QStringList { "CD1", "Music\\", "a.mp3", "12 345" };
    QTest::newRow("separator inside qualifiers") << "\"a,b\",c"
                                                 << "," << q << QStringList { "a,b", "c" };
    // A separator at the very end opens no further field, so "a,,b," gives three fields, and a
    // bare empty value at the end of a line is lost on reading.
    QTest::newRow("empty middle field kept, empty last dropped") << "a,,b,"
                                                                 << "," << q << QStringList { "a", "", "b" };
    QTest::newRow("leading empty field") << ",a"
                                         << "," << q << QStringList { "", "a" };
    // With no closing qualifier to be found, the separators after the opening one count as text,
    // and "b,c,d" is a single field.
    QTest::newRow("unterminated qualifier takes the rest") << "a,\"b,c,d"
                                                           << "," << q << QStringList { "a", "b,c,d" };
    QTest::newRow("lone leading qualifier") << "\",x"
                                            << "," << q << QStringList { ",x" };
    // Here the second qualifier closes the field at once instead of counting as a doubled one, so
    // the comma separates again.
    QTest::newRow("enclosed qualifier alone") << "\"\",x"
                                              << "," << q << QStringList { "", "x" };
    // Of the three qualifiers before the comma, the first two form a doubled one and give a single
    // character; the third closes the field.
    QTest::newRow("doubled qualifier undone") << "\"say \"\"hi\"\"\",2"
                                              << "," << q << QStringList { "say \"hi\"", "2" };
    // The doubled qualifier before the first comma does not close the field, so that comma is
    // text. Looking only for a qualifier followed by a separator would split here wrongly.
    QTest::newRow("doubled qualifier with separator") << "\"a\"\",b\",c"
                                                      << "," << q << QStringList { "a\",b", "c" };
    // A qualifier has meaning only at the start of a field; in text that began without one, even a
    // doubled qualifier is left as it is.
    QTest::newRow("qualifier inside unenclosed text stays") << "ab\"\"c,d"
                                                            << "," << q << QStringList { "ab\"\"c", "d" };
    QTest::newRow("tab") << "\"V\"\tn\t\"c\""
                         << "\t" << q << QStringList { "V", "n", "c" };
    QTest::newRow("apostrophe") << "'it''s',x"
                                << ","
                                << "'" << QStringList { "it's", "x" };
    QTest::newRow("no qualifier") << "\"a,b\""
                                  << ","
                                  << "" << QStringList { "\"a", "b\"" };
    // A separator longer than one character is never found, so the whole line comes back as one
    // field.
    QTest::newRow("CR LF never matches a single character") << "a,b"
                                                            << "\r\n"
                                                            << q << QStringList { "a,b" };
    QTest::newRow("long separator never matches") << "a;;b"
                                                  << ";;" << q << QStringList { "a;;b" };
    QTest::newRow("long qualifier quotes nothing") << "''a,b''"
                                                   << ","
                                                   << "''" << QStringList { "''a", "b''" };
    // An empty line gives an empty list, not a list holding one empty field.
    QTest::newRow("empty line") << ""
                                << "," << q << QStringList();
}

void TestTextFormat::splitFields()
{
    QFETCH(QString, line);
    QFETCH(QString, separator);
    QFETCH(QString, qualifier);
    QFETCH(QStringList, fields);
    QCOMPARE(SplitFields(line, separator, qualifier), fields);
}

void TestTextFormat::splitRecords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("qualifier");
    QTest::addColumn<QStringList>("records");
    const QString q = QStringLiteral("\"");
    // CR LF together is one line end, and a lone LF or a lone CR is one too. The last record needs
    // no line end.
    QTest::newRow("every kind of line end") << "a\r\nb\nc\rd" << q << QStringList { "a", "b", "c", "d" };
    // Empty records are dropped, so the count of records can be lower than the count of lines.
    QTest::newRow("blank lines give nothing") << "\r\n\na\r\r\n" << q << QStringList { "a" };
    // Records keep their qualifiers and inner line breaks unchanged, because SplitFields needs the
    // qualifiers later to find the fields.
    QTest::newRow("line breaks inside qualified text") << "x,\"one\r\ntwo\",y\r\nnext,\"a\rb\nc\"\r\n"
                                                       << q << QStringList { "x,\"one\r\ntwo\",y", "next,\"a\rb\nc\"" };
    QTest::newRow("doubled qualifier stays inside") << "\"a\"\"\nb\"\nc" << q << QStringList { "\"a\"\"\nb\"", "c" };
    // A qualifier that never closes must not swallow the lines after it. Whether it closes is
    // known only when the text ends, so this row also depends on Finish in the piecewise test.
    QTest::newRow("qualifier open to the end quotes its own line only")
        << "CD1,\"Sub,a\nCD2,b\nCD3,c" << q << QStringList { "CD1,\"Sub,a", "CD2,b", "CD3,c" };
    QTest::newRow("no qualifier") << "\"a\nb\"" << QString() << QStringList { "\"a", "b\"" };
    QTest::newRow("long qualifier quotes nothing") << "''a\nb''"
                                                   << "''" << QStringList { "''a", "b''" };
}

void TestTextFormat::splitRecords()
{
    QFETCH(QString, text);
    QFETCH(QString, qualifier);
    QFETCH(QStringList, records);
    QCOMPARE(SplitRecords(text, qualifier), records);
}

// Text that arrives one character at a time (a CR and its LF, a qualifier and its closing one
// in different pieces) gives the records of the whole text.
void TestTextFormat::splitRecordsInPieces()
{
    QFETCH(QString, text);
    QFETCH(QString, qualifier);
    QFETCH(QStringList, records);
    TRecordSplitter splitter(qualifier);
    QStringList read;
    QStringView record;
    for (QChar c : text) {
        // The view points at the loop variable, which is gone after this pass, so the splitter has
        // to keep the character itself and not the view.
        splitter.Append(QStringView(&c, 1));
        // One piece may complete no record, so Next is asked until it returns false; toString
        // copies the record before the splitter is used again.
        while (splitter.Next(record))
            read << record.toString();
    }
    // Tells the splitter that no more text follows. Only then can a last record without a line
    // end, such as "d" in the first row, be given out, which is why Next is drained a second time.
    splitter.Finish();
    while (splitter.Next(record))
        read << record.toString();
    QCOMPARE(read, records);
}

void TestTextFormat::stripQualifier_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("enclosed") << "\"abc\""
                              << "abc";
    // The two ends are handled separately: a qualifier at either end is removed even when the
    // other end has none.
    QTest::newRow("leading only") << "\"abc"
                                  << "abc";
    QTest::newRow("trailing only") << "abc\""
                                   << "abc";
    QTest::newRow("inside stays") << "a\"b"
                                  << "a\"b";
    // The single character is both first and last, but can be removed only once.
    QTest::newRow("alone") << "\""
                           << "";
    QTest::newRow("two") << "\"\""
                         << "";
    QTest::newRow("doubled inside enclosed") << "\"a\"\"b\""
                                             << "a\"b";
    // The outer pair is removed, and the two qualifiers left between them become one.
    QTest::newRow("only a doubled qualifier") << "\"\"\"\""
                                              << "\"";
    // Doubling is undone only in enclosed text, matching what SplitFields does with unenclosed
    // fields.
    QTest::newRow("doubled inside unenclosed stays") << "a\"\"b"
                                                     << "a\"\"b";
    QTest::newRow("empty") << ""
                           << "";
}

void TestTextFormat::stripQualifier()
{
    QFETCH(QString, field);
    QFETCH(QString, stripped);
    QCOMPARE(StripQualifier(field, QStringLiteral("\"")), stripped);
}

// Whatever a value holds, the field written for it splits back into that value alone.
void TestTextFormat::fieldValueReadsBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("qualified");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain unqualified") << "a.txt" << false << ","
                                       << "a.txt";
    QTest::newRow("plain qualified") << "Shelf" << true << ","
                                     << "\"Shelf\"";
    // Qualifiers are added although none were asked for, since the comma would otherwise split the
    // name into two fields.
    QTest::newRow("separator in a name") << "a,b.txt" << false << ","
                                         << "\"a,b.txt\"";
    // The inner qualifier is doubled and the whole is enclosed: 5" disk becomes "5"" disk".
    QTest::newRow("qualifier in a name") << "5\" disk" << false << ","
                                         << "\"5\"\" disk\"";
    QTest::newRow("qualifier in a qualified value") << "say \"x\"" << true << ","
                                                    << "\"say \"\"x\"\"\"";
    QTest::newRow("qualifier first") << "\"x" << true << "\t"
                                     << "\"\"\"x\"";
    QTest::newRow("tab separator") << "a\tb" << false << "\t"
                                   << "\"a\tb\"";
    QTest::newRow("empty qualified") << "" << true << ","
                                     << "\"\"";
    // A line break also forces qualifiers; without them SplitRecords would end the record in the
    // middle of the name.
    QTest::newRow("line feed in a name") << "two\nlines" << false << ","
                                         << "\"two\nlines\"";
    QTest::newRow("carriage return and qualifier") << "a\r\"b\r\n"
                                                   << false << "\t"
                                                   << "\"a\r\"\"b\r\n\"";
}

void TestTextFormat::fieldValueReadsBack()
{
    QFETCH(QString, value);
    QFETCH(bool, qualified);
    QFETCH(QString, separator);
    QFETCH(QString, written);
    const QString q = QStringLiteral("\"");
    QCOMPARE(FieldValue(value, qualified, separator, q), written);
    // The value sits between two known fields, so a field that ends too early or runs on changes
    // the list. It also keeps an empty value away from the end of the line, where it would be
    // dropped.
    const QString line = QStringLiteral("x") + separator + written + separator + QStringLiteral("y");
    QCOMPARE(SplitFields(line, separator, q), (QStringList { "x", value, "y" }));
    // A line break in the value does not end the line's record.
    QCOMPARE(SplitRecords(line + QStringLiteral("\r\nnext"), q), (QStringList { line, "next" }));
    // Without a qualifier nothing is changed.
    QCOMPARE(FieldValue(value, qualified, separator, QString()), value);
}

// The byte form of a field copies plain ASCII itself: every other value must come out as
// the text form does, encoded.
void TestTextFormat::fieldText8IsFieldValueInUtf8_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("qualified");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("qualifier");
    const QString q = QStringLiteral("\"");
    QTest::newRow("ascii") << "a.txt" << false << "," << q;
    QTest::newRow("empty") << "" << false << "," << q;
    QTest::newRow("ascii qualified") << "a.txt" << true << "," << q;
    QTest::newRow("separator") << "a,b" << false << "," << q;
    QTest::newRow("qualifier") << "5\" disk" << false << "\t" << q;
    QTest::newRow("line break") << "a\rb" << false << "," << q;
    // The text leaves ASCII at its third character, so the "Gr" before it must be neither lost nor
    // written twice.
    QTest::newRow("beyond ascii after ascii") << "Grüße" << false << "," << q;
    QTest::newRow("beyond ascii first") << "€uro" << false << "," << q;
    // This character takes two units in a QString but four bytes in UTF-8, so its units cannot be
    // encoded one by one.
    QTest::newRow("surrogate pair") << "x\U0001F600y" << false << "," << q;
    // Half of a surrogate pair has no valid UTF-8 form; both functions must put the same bytes in
    // its place.
    QTest::newRow("lone surrogate") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") << false << "," << q;
    QTest::newRow("beyond ascii with separator") << "ä,ö" << false << "," << q;
    QTest::newRow("beyond ascii qualified") << "Süß \"x\"" << true << "," << q;
    // The separator is one character in a QString but two bytes in UTF-8, and it must still cause
    // the value to be qualified just as in the text form.
    QTest::newRow("separator beyond ascii") << "a§b" << false << "§" << q;
    QTest::newRow("separator of two") << "a::b" << false << "::" << q;
    QTest::newRow("qualifier of two") << "a''b" << true << ","
                                      << "''";
    // Without a qualifier the value stays unchanged, even though qualifying is asked for and the
    // value contains the separator.
    QTest::newRow("no qualifier") << "a,\"b" << true << ","
                                  << "";
}

void TestTextFormat::fieldText8IsFieldValueInUtf8()
{
    QFETCH(QString, value);
    QFETCH(bool, qualified);
    QFETCH(QString, separator);
    QFETCH(QString, qualifier);
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const QByteArray expected = "x," + QByteArray(utf8(FieldValue(value, qualified, separator, qualifier)));
    // Starting with text already in the line shows that the field is appended and that what was
    // there is kept.
    QByteArray line = "x,";
    AppendFieldText8(line, value, qualified, separator, qualifier);
    QCOMPARE(line, expected);
}

void TestTextFormat::readSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("size"); // -1: not a size
    QTest::newRow("grouped") << "12 345" << qint64(12345);
    QTest::newRow("plain") << "0" << qint64(0);
    // This is 2^31, one more than a signed 32-bit integer can hold, so a narrower type on the way
    // would show.
    QTest::newRow("2 GiB") << "2 147 483 648" << qint64(2147483648LL);
    QTest::newRow("5 TiB") << "5 497 558 138 880" << qint64(5497558138880LL);
    // An empty text reads as zero and not as a failure, the same rule as for dates.
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("unit") << "1 205.5 KB" << qint64(-1);
    QTest::newRow("fraction") << "12.5" << qint64(-1);
    QTest::newRow("letters") << "abc" << qint64(-1);
    QTest::newRow("negative") << "-5" << qint64(-1);
    QTest::newRow("sign alone") << "-" << qint64(-1);
    QTest::newRow("plus sign") << "+5" << qint64(-1);
    // The largest qint64 is 9223372036854775807; a larger number must be refused, not wrapped or
    // cut to fit.
    QTest::newRow("beyond 64 bits") << "99999999999999999999" << qint64(-1);
}

void TestTextFormat::readSize()
{
    QFETCH(QString, text);
    QFETCH(qint64, size);
    const std::optional<qint64> read = ReadSizeText(text);
    QCOMPARE(read.has_value(), size >= 0);
    // An empty optional must not be dereferenced, so rows with -1 check only that no value came
    // back.
    if (size >= 0)
        QCOMPARE(*read, size);
}

void TestTextFormat::datesReadBackInEveryLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("date");
    for (const char* locale : { "C", "en_US", "de_DE", "fr_FR", "ja_JP" }) {
        // Day and month are both below 13, so a locale whose order was mixed up would read 4 March
        // as 3 April and fail the comparison.
        QTest::addRow("%s date and time", locale)
            << QString::fromLatin1(locale) << FromQDateTime(QDateTime(QDate(2021, 3, 4), QTime(17, 6, 7), Qt::UTC));
        QTest::addRow("%s midnight", locale)
            << QString::fromLatin1(locale) << FromQDateTime(QDateTime(QDate(1999, 12, 31), QTime(0, 0), Qt::UTC));
        // A year written with two digits could not tell 2071 from 1971, so the century has to
        // survive in the text.
        QTest::addRow("%s far year", locale)
            << QString::fromLatin1(locale) << FromQDateTime(QDateTime(QDate(2071, 1, 2), QTime(1, 2, 3), Qt::UTC));
    }
}

void TestTextFormat::datesReadBackInEveryLocale()
{
    QFETCH(QString, locale);
    QFETCH(double, date);
    const QLocale l(locale);
    const QString text = DateText(date, l);
    QVERIFY(!text.isEmpty());
    // A failed read becomes -1, a date that no row uses, so it shows up as a mismatch instead of
    // reading an empty optional. Comparing as QDateTime makes a failure print readable dates.
    QCOMPARE(ToQDateTime(ReadDateText(text, l).value_or(-1)), ToQDateTime(date));
}

void TestTextFormat::readDateForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected"); // invalid: not a date
    const QDateTime day(QDate(2020, 2, 29), QTime(13, 14, 15), Qt::UTC);
    QTest::newRow("iso date-time") << "2020-02-29T13:14:15" << day;
    // A date without a time reads as midnight UTC.
    QTest::newRow("iso date") << "2020-02-29" << QDateTime(QDate(2020, 2, 29), QTime(0, 0), Qt::UTC);
    QTest::newRow("garbage") << "yesterday" << QDateTime();
    // 2021 has no 29 February; the text must be refused and not moved on to 1 March.
    QTest::newRow("no such day") << "2021-02-29" << QDateTime();
}

void TestTextFormat::readDateForms()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const std::optional<TDateTime> read = ReadDateText(text, QLocale::c());
    QCOMPARE(read.has_value(), expected.isValid());
    if (read)
        QCOMPARE(ToQDateTime(*read), expected);
    // No text is no date, not a failure.
    QCOMPARE(ReadDateText(QString(), QLocale::c()), std::optional<TDateTime>(0));
}

// Runs the tests with a core application only, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestTextFormat)
#include "tst_kx_unit_TextFormat.moc"

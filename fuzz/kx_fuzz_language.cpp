// kx_fuzz_language.cpp: a language file read, applied to the text table and looked up
#include "kx_fuzzFile.h"
#include "lang/kx_unit_BuiltInTexts.h"
#include "lang/kx_unit_LanguageStore.h"

// MenuName opens the run, so it gets even the bytes that LoadLanguageFile then rejects; a rejected
// file ends the run before any text is applied.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QString path = FuzzFile(QStringLiteral("languages/Fuzz.bab"), Data, Size);
    (void)TLanguageStore::MenuName(path);
    TLanguageStore store;
    QString error;
    if (!store.LoadLanguageFile(path, &error))
        return 0;
    store.ApplyHelpFile();
    TBuiltInTexts texts;
    texts.NormalizeTextKeys();
    store.TranslateTextTable(texts);
    for (const QString& line : store.CurrentLanguage) {
        // Without '=' the index is -1, with a leading '=' it is 0; both lines are skipped.
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            (void)store.LookupTranslation(line.left(eq), QString());
    }
    (void)texts.Stored(QStringLiteral("infoCancel"));
    return 0;
}

// kx_fuzz_import.cpp: the text import; the first byte picks separator, qualifier and fields
#include "app/kx_unit_Session.h"
#include "exchange/kx_unit_Import.h"
#include "exchange/kx_unit_TextFormat.h"
#include "kx_fuzzFile.h"

namespace {

// Field orders the dialog can produce: all fields, the export's usual four, and a shuffled one.
QStringList fieldOrder(int Choice)
{
    const QStringList& all = ImportFieldNames();
    switch (Choice) {
    case 0:
        return all;
    case 1:
        return { all[0], all[2], all[3], all[4] };
    default:
        return { all[3], all[0], all[5], all[2], all[4], all[1] };
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
        return 0;
    const uint8_t choice = Data[0];
    TImportOptions options;
    const QStringList separators { SeparatorNames()[0], SeparatorNames()[1], SeparatorNames()[2], QStringLiteral(";") };
    options.Separator = SeparatorText(separators[choice & 3]);
    const QStringList qualifiers { QualifierNames()[0], QualifierNames()[1], QString(), QStringLiteral(" \" ") };
    options.Qualifier = QualifierText(qualifiers[(choice >> 2) & 3]);
    options.Fields = fieldOrder(((choice >> 4) & 3) % 3);
    const QString path = FuzzFile(QStringLiteral("import.txt"), Data + 1, Size - 1);
    TSession g; // a fresh library every run
    RunImport(*g.Library, g, options, path);
    return 0;
}

// kx_unit_Settings.cpp: the settings of the session as values of the key store
#include "app/kx_unit_Settings.h"
#include "app/kx_unit_Session.h"
#include "platform/kx_unit_Registry.h"

namespace {

// Merges the lambdas handed to std::visit into one callable. The using line brings each base's
// operator() into one overload set; without it a call would be ambiguous between the bases.
template <typename... T> struct TOverloads : T...
{
    using T::operator()...;
};
// Spelled out because clang 14 does not deduce template arguments of aggregates.
template <typename... T> TOverloads(T...) -> TOverloads<T...>;

} // namespace

// The entries hold pointers into g, so g must outlive the vector. The "Last Library" entry points
// into the object g.Library owns at this moment: Library must not be null here, and the vector has
// to be built anew once Library is replaced.
std::vector<TSettingValue> MainSettings(TSession& g)
{
    const QString defaults = SettingsRoot + QStringLiteral("Defaults");
    const QString confirm = SettingsRoot + QStringLiteral("Confirm");
    // Member's own pointer type picks the variant alternative, so a quint8 member is later read
    // through the quint8 branch with its range check.
    auto d = [&](const char* Name, auto* Member) {
        return TSettingValue { defaults, QString::fromLatin1(Name), Member };
    };
    auto c = [&](const char* Name, bool* Member) {
        return TSettingValue { confirm, QString::fromLatin1(Name), Member };
    };
    // These strings are the names in the store. After a respelling, ReadSettings no longer finds
    // the old value and the member keeps its default.
    return {
        d("Sort", &g.AlphaSort),
        d("Show Icons", &g.ShowIcons),
        d("Multi Apps", &g.MultiApps),
        d("Load Last", &g.LoadLast),
        d("Save settings", &g.SaveSettingsOnExit),
        d("Sizes", &g.SizeUnit),
        d("Last Library", &g.Library->FileName),
        d("Disable Controls", &g.DisableControls),
        d("Action End Beep", &g.ActionEndBeep),
        d("Favorites File", &g.FavoritesFile),
        d("Tags File", &g.TagsFile),
        d("Images File", &g.ImagesFile),
        d("Location File", &g.LocationsFile),
        d("Categories File", &g.CategoriesFile),
        d("New Line", &g.CommentNewLine),
        d("Check Serial", &g.CheckSerial),
        d("Add2Globals Tags", &g.AddTagsToGlobals),
        d("Add2Globals Locs", &g.AddLocationsToGlobals),
        d("Add2Globals Cats", &g.AddCategoriesToGlobals),
        d("Natural Order", &g.NaturalOrder),
        d("Offer Media", &g.OfferNewMedia),
        c("Confirm Delete file", &g.ConfirmDeleteFile),
        c("Confirm Delete folder", &g.ConfirmDeleteFolder),
        c("Confirm Delete volume", &g.ConfirmDeleteVolume),
        c("Confirm Delete collection", &g.ConfirmDeleteCollection),
        c("Confirm Replace", &g.ConfirmReplace),
        c("Confirm New", &g.ConfirmNew),
        c("Confirm Save changes", &g.ConfirmSaveChanges),
        c("Confirm Exit", &g.ConfirmExit),
        c("Confirm Reload", &g.ConfirmReload),
        c("Confirm Close", &g.ConfirmClose),
        TSettingValue { SettingsRoot + QStringLiteral("Find"), QStringLiteral("Locate Main"), &g.LocateMain },
    };
}

std::vector<TSettingValue> PrintSettings(TSession& g)
{
    const QString print = SettingsRoot + QStringLiteral("Print");
    auto p = [&](const QString& Name, auto* Member) { return TSettingValue { print, Name, Member }; };
    std::vector<TSettingValue> values { p(QStringLiteral("Zoom"), &g.PrintZoom),
        p(QStringLiteral("Font"), &g.PrintFontName), p(QStringLiteral("FontSize"), &g.PrintFontSize),
        p(QStringLiteral("FontColor"), &g.PrintFontColor), p(QStringLiteral("FontCharSet"), &g.PrintFontCharset) };
    // Names count from 1 while the array counts from 0: PrintFontStyle[0], bold, is stored as
    // "FontStyle1" and strike-out as "FontStyle4".
    for (size_t i = 0; i < g.PrintFontStyle.size(); ++i)
        values.push_back(p(QStringLiteral("FontStyle") + QString::number(i + 1), &g.PrintFontStyle[i]));
    return values;
}

// Passing the member's present value as the default lets a partly filled store work: names it
// lacks leave their members unchanged. Defaults must therefore be in place before this runs.
void ReadSettings(const std::vector<TSettingValue>& Values)
{
    for (const TSettingValue& v : Values) {
        // One lambda per alternative of the variant; a type added to TSettingValue::Member does
        // not compile until both visits handle it.
        std::visit(TOverloads { [&](bool* m) { *m = ReadRegValue(v.Key, v.Name, *m); },
                       [&](qint32* m) { *m = ReadRegValue(v.Key, v.Name, int(*m)); },
                       [&](quint8* m) {
                           // Only the size unit is a small number: bytes, KB or MB.
                           const int n = ReadRegValue(v.Key, v.Name, int(*m));
                           // Checked while still an int: narrowed first, a stored 256 would turn
                           // into 0 and pass as bytes. A stored 3 or -1 leaves the member alone.
                           if (n >= 0 && n <= 2)
                               *m = quint8(n);
                       },
                       [&](QString* m) { *m = ReadRegValue(v.Key, v.Name, *m); } },
            v.Member);
    }
}

// Uses the same Key and Name pairs as ReadSettings, so a list built by MainSettings or
// PrintSettings serves both directions. The small numbers are widened to int, the type they are
// read back as.
void WriteSettings(const std::vector<TSettingValue>& Values)
{
    for (const TSettingValue& v : Values) {
        std::visit(TOverloads { [&](bool* m) { WriteRegValue(v.Key, v.Name, *m); },
                       [&](qint32* m) { WriteRegValue(v.Key, v.Name, int(*m)); },
                       [&](quint8* m) { WriteRegValue(v.Key, v.Name, int(*m)); },
                       [&](QString* m) { WriteRegValue(v.Key, v.Name, *m); } },
            v.Member);
    }
}

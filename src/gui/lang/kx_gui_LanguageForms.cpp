// kx_gui_LanguageForms.cpp: the forms a language export builds when they are not open
#include "gui/lang/kx_gui_LanguageForms.h"
#include "gui/exchange/kx_frmExport.h"
#include "gui/exchange/kx_frmImport.h"
#include "gui/print/kx_frmPrintCover.h"
#include "gui/properties/kx_frmPickList.h"
#include "gui/properties/kx_frmProperties.h"
#include "gui/scan/kx_frmNewVolume.h"
#include "gui/scan/kx_frmUpdate.h"
#include "gui/search/kx_frmSearch.h"
#include <type_traits>

namespace {

struct TFormMaker
{
    const char* Name;
    QWidget* (*Create)(TSession& Session);
};

template <class TForm> QWidget* make(TSession& Session)
{
    if constexpr (std::is_constructible_v<TForm, TSession&>)
        return new TForm(Session);
    else
        return new TForm;
}

// One line per form; the language engine itself needs no other knowledge of the forms.
const TFormMaker kForms[] = {
    { "frmExport", &make<TfrmExport> },
    { "frmImport", &make<TfrmImport> },
    { "frmNewVolume", &make<TfrmNewVolume> },
    { "frmPickList", &make<TfrmPickList> },
    { "frmPrintCover", &make<TfrmPrintCover> },
    { "frmProperties", &make<TfrmProperties> },
    { "frmSearch", &make<TfrmSearch> },
    { "frmUpdate", &make<TfrmUpdate> },
};

} // namespace

std::vector<std::unique_ptr<QWidget>> CreateClosedForms(TSession& Session, const QStringList& Open)
{
    std::vector<std::unique_ptr<QWidget>> forms;
    for (const TFormMaker& maker : kForms) {
        if (!Open.contains(QLatin1String(maker.Name)))
            forms.emplace_back(maker.Create(Session));
    }
    return forms;
}

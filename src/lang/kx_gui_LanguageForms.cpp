// kx_gui_LanguageForms.cpp: the forms a language export builds when they are not open
#include "kx_gui_LanguageForms.h"
#include "kx_frmExport.h"
#include "kx_frmImport.h"
#include "kx_frmNewVolume.h"
#include "kx_frmPickList.h"
#include "kx_frmPrintCover.h"
#include "kx_frmProperties.h"
#include "kx_frmSearch.h"
#include "kx_frmUpdate.h"

namespace {

struct TFormMaker
{
    const char* Name;
    QWidget* (*Create)();
};

template <class TForm> QWidget* make()
{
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

std::vector<std::unique_ptr<QWidget>> CreateClosedForms(const QStringList& Open)
{
    std::vector<std::unique_ptr<QWidget>> forms;
    for (const TFormMaker& maker : kForms) {
        if (!Open.contains(QLatin1String(maker.Name)))
            forms.emplace_back(maker.Create());
    }
    return forms;
}

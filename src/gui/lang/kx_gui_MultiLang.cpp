// kx_gui_MultiLang.cpp: the language engine: the Languages menu and the texts of every form
#include "gui/lang/kx_gui_MultiLang.h"
#include "app/kx_unit_Session.h"
#include "gui/lang/kx_gui_LanguageForms.h"
#include "platform/kx_unit_AppPaths.h"
#include "platform/kx_unit_Ask.h"
#include "platform/kx_unit_Registry.h"
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>
#include <algorithm>
#include <functional>

namespace {

const QString kTextsForm = QStringLiteral("frmTexts");
const QString kTextsCaption = QStringLiteral("Texts");

// One text of a component and how to replace it.
struct TTextSlot
{
    QString Key;
    QString Text;
    bool Translatable; // a translation may replace it
    bool Exported; // it goes into an export
    std::function<void(const QString&)> Set;
    QObject* Holder; // remembers the text last set, under Mark
    QByteArray Mark;
};

bool isQtInternal(const QObject* Object)
{
    return Object->objectName().startsWith(QLatin1String("qt_"));
}

// A menu's own action (its child; a tool button may show the menu through another action)
// is the menu item, and takes the menu's name when it has none.
bool isOwnMenuAction(const QObject* Object, const QObject* Menu)
{
    const auto* action = qobject_cast<const QAction*>(Object);
    return action && action->parent() == Menu && action->menu() == Menu;
}

QString actionName(const QAction* Action)
{
    if (Action->objectName().isEmpty() && isOwnMenuAction(Action, Action->menu()))
        return Action->menu()->objectName();
    return Action->objectName();
}

template <class T> bool associatedWith(const QAction* Action)
{
    const QList<QObject*> objects = Action->associatedObjects();
    return std::any_of(objects.begin(), objects.end(), [](QObject* o) { return qobject_cast<T*>(o) != nullptr; });
}

// Shown key hints ("&Open\tCtrl+O") are no part of the caption; a translation keeps them.
QString captionPart(const QString& Text)
{
    return Text.left(Text.indexOf(u'\t'));
}

QString withHint(const QString& Caption, const QString& OldText)
{
    const qsizetype tab = OldText.indexOf(u'\t');
    return tab < 0 ? Caption : Caption + OldText.mid(tab);
}

// Captions and hints: named, and not "-", to translate; not empty and not "-" to export.
TTextSlot singleSlot(const QString& Key, const QString& Name, const QString& Text,
    std::function<void(const QString&)> Set, QObject* Holder)
{
    const bool dash = Text == QLatin1String("-");
    return { Key, Text, !Name.isEmpty() && !dash, !Text.isEmpty() && !dash, std::move(Set), Holder, "_kxLang" };
}

TTextSlot indexedSlot(const QString& Key, int Index, const QString& Text, bool ExportEmpty,
    std::function<void(const QString&)> Set, QObject* Holder)
{
    const bool usable = !Text.isEmpty() && Text != QLatin1String("-");
    return { Key + u'.' + QString::number(Index), Text, usable, ExportEmpty || usable, std::move(Set), Holder,
        "_kxLang" + QByteArray::number(Index) };
}

QTabWidget* tabWidgetOfPage(const QWidget* Page)
{
    const auto* stack = qobject_cast<const QStackedWidget*>(Page->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    return tabs && tabs->indexOf(const_cast<QWidget*>(Page)) >= 0 ? tabs : nullptr;
}

// A tree view whose header the program did not hide is a list with column titles.
bool isListView(const QTreeView* View)
{
    const QHeaderView* header = View->header();
    const bool hidden = header->isHidden() && header->testAttribute(Qt::WA_WState_ExplicitShowHide);
    return View->model() && !hidden;
}

QList<TTextSlot> actionSlots(const QString& FormName, QAction* Action)
{
    const QString name = actionName(Action);
    const bool inMenu = associatedWith<QMenu>(Action);
    // Only items made at run time (favorites) go without a name, and only those in a menu.
    if (Action->isSeparator() || (name.isEmpty() && !inMenu))
        return {};
    const QString key = FormName + u'.' + name;
    if (associatedWith<QToolBar>(Action) && !inMenu)
        return { singleSlot(
            key, name, Action->toolTip(), [Action](const QString& t) { Action->setToolTip(t); }, Action) };
    return { singleSlot(
        key, name, captionPart(Action->text()),
        [Action](const QString& t) { Action->setText(withHint(t, Action->text())); }, Action) };
}

// The first named widget at or below W, or in Layout: a row of several controls goes by its
// first named one.
const QWidget* firstNamed(const QLayout* Layout);

const QWidget* firstNamed(const QWidget* W)
{
    if (!W || !W->objectName().isEmpty())
        return W;
    return W->layout() ? firstNamed(W->layout()) : nullptr;
}

const QWidget* firstNamed(const QLayout* Layout)
{
    for (int i = 0; Layout && i < Layout->count(); ++i) {
        QLayoutItem* item = Layout->itemAt(i);
        const QWidget* named = item->widget() ? firstNamed(item->widget()) : firstNamed(item->layout());
        if (named)
            return named;
    }
    return nullptr;
}

// The field a form layout row shows beside Label, or nullptr.
const QWidget* rowField(const QLabel* Label)
{
    const QWidget* parent = Label->parentWidget();
    if (!parent)
        return nullptr;
    for (const QFormLayout* form : parent->findChildren<QFormLayout*>()) {
        int row = -1;
        QFormLayout::ItemRole role;
        form->getWidgetPosition(const_cast<QLabel*>(Label), &row, &role);
        if (row < 0 || role != QFormLayout::LabelRole)
            continue;
        QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
        return !field ? nullptr : field->widget() ? firstNamed(field->widget()) : firstNamed(field->layout());
    }
    return nullptr;
}

// A row label that a form layout made for a field has no name of its own; it goes by its
// field's, so the dialogs need not name every label by hand.
QString widgetName(const QWidget* Widget)
{
    if (!Widget->objectName().isEmpty())
        return Widget->objectName();
    const auto* label = qobject_cast<const QLabel*>(Widget);
    if (!label)
        return QString();
    const QWidget* field = label->buddy() ? firstNamed(label->buddy()) : rowField(label);
    return field ? QStringLiteral("lbl_") + field->objectName() : QString();
}

QList<TTextSlot> widgetSlots(const QString& FormName, QWidget* Widget)
{
    const QString name = widgetName(Widget);
    if (name.isEmpty())
        return {};
    const QString key = FormName + u'.' + name;
    if (auto* label = qobject_cast<QLabel*>(Widget))
        return { singleSlot(
            key, name, label->text(), [label](const QString& t) { label->setText(t); }, label) };
    if (auto* box = qobject_cast<QCheckBox*>(Widget))
        return { singleSlot(
            key, name, box->text(), [box](const QString& t) { box->setText(t); }, box) };
    if (auto* button = qobject_cast<QToolButton*>(Widget)) {
        // A button without a tool tip shows its text in the tip's place.
        if (button->toolTip().isEmpty())
            return { singleSlot(
                key, name, button->text(), [button](const QString& t) { button->setText(t); }, button) };
        return { singleSlot(
            key, name, button->toolTip(), [button](const QString& t) { button->setToolTip(t); }, button) };
    }
    QList<TTextSlot> found;
    if (auto* bar = qobject_cast<QTabBar*>(Widget)) {
        for (int i = 0; i < bar->count(); ++i)
            found << indexedSlot(
                key, i, bar->tabText(i), true, [bar, i](const QString& t) { bar->setTabText(i, t); }, bar);
    } else if (auto* view = qobject_cast<QTreeView*>(Widget); view && isListView(view)) {
        QAbstractItemModel* model = view->model();
        // A view may carry columns of the user's own making after the ones its texts name.
        const QVariant named = view->property("translatedColumns");
        const int count = named.isValid() ? std::min(named.toInt(), model->columnCount()) : model->columnCount();
        for (int i = 0; i < count; ++i)
            found << indexedSlot(
                key, i, model->headerData(i, Qt::Horizontal).toString(), false,
                [model, i](const QString& t) { model->setHeaderData(i, Qt::Horizontal, t); }, view);
    } else if (QTabWidget* tabs = tabWidgetOfPage(Widget)) {
        found << singleSlot(
            key, name, tabs->tabText(tabs->indexOf(Widget)),
            [tabs, Widget](const QString& t) { tabs->setTabText(tabs->indexOf(Widget), t); }, Widget);
    }
    return found;
}

QList<TTextSlot> componentSlots(QWidget* Form, QObject* Component)
{
    const QString formName = Form->objectName();
    // A form whose title shows more than its caption keeps the caption in "baseCaption".
    if (Component == Form && Form->property("baseCaption").isValid())
        return { singleSlot(
            formName + u'.' + formName, formName, Form->property("baseCaption").toString(),
            [Form](const QString& t) { Form->setProperty("baseCaption", t); }, Form) };
    if (Component == Form)
        return { singleSlot(
            formName + u'.' + formName, formName, Form->windowTitle(),
            [Form](const QString& t) { Form->setWindowTitle(t); }, Form) };
    if (isQtInternal(Component))
        return {};
    if (auto* action = qobject_cast<QAction*>(Component))
        return actionSlots(formName, action);
    if (auto* widget = qobject_cast<QWidget*>(Component))
        return widgetSlots(formName, widget);
    return {};
}

// The owned components of a walk; a window owned by a form is a form of its own.
QObjectList ownedComponents(QObject* Component)
{
    QObjectList owned = Component->children();
    owned.removeIf([](QObject* o) { return o->isWidgetType() && TMultiLang::IsForm(static_cast<QWidget*>(o)); });
    return owned;
}

} // namespace

TMultiLang::TMultiLang(TSession& Session, QWidget* MainForm)
    : m_session(Session)
    , m_mainForm(MainForm)
{
    qApp->installEventFilter(this);
}

TMultiLang::~TMultiLang()
{
    qApp->removeEventFilter(this);
}

bool TMultiLang::IsForm(const QWidget* Widget)
{
    const Qt::WindowType type = Widget->windowType();
    return Widget->isWindow() && !qobject_cast<const QMenu*>(Widget) && type != Qt::Popup && type != Qt::ToolTip
        && !Widget->objectName().isEmpty() && !isQtInternal(Widget);
}

QList<QWidget*> TMultiLang::Forms() const
{
    QList<QWidget*> others;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != m_mainForm && IsForm(w))
            others << w;
    }
    std::sort(others.begin(), others.end(),
        [](const QWidget* a, const QWidget* b) { return a->objectName() < b->objectName(); });
    return QList<QWidget*> { m_mainForm } + others;
}

bool TMultiLang::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::Show && Watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(Watched);
        if (IsForm(widget))
            TranslateComponent(widget, widget);
    }
    return false;
}

void TMultiLang::SetupLanguageMenu(QMenu* Menu)
{
    OriginalLanguageFile = m_session.OriginalLanguageFile;
    for (const char* name : { "frmAbout", "frmRichEdit", "miLanguages", "miReopen" })
        AddExcludedName(QString::fromLatin1(name));
    if (Menu->actions().size() == 1)
        Menu->removeAction(Menu->actions().constFirst()); // the design-time placeholder
    BuildLanguageMenu(Menu);
}

void TMultiLang::StartLanguage()
{
    m_session.BuiltInTexts.NormalizeTextKeys();
    m_session.LanguageName = ReadRegValue(SettingsRoot + QStringLiteral("View"), QStringLiteral("Language"), QString());
    collectAll();
    KeepOriginalTexts();
    QString error;
    // Without a writable languages folder the program still starts, with the built-in texts.
    QDir().mkpath(UserLanguageFolder());
    WriteExport(UserLanguageFolder() + OriginalLanguageFile, &error);
    SelectLanguage(m_session.LanguageName);
}

void TMultiLang::BuildLanguageMenu(QMenu* Menu)
{
    FindLanguageFiles(LanguageFolders());
    for (const QString& path : LanguageFiles) {
        const std::optional<QString> name = MenuName(path);
        if (!name)
            continue;
        auto* item = new QAction(*name, Menu);
        if (LoadMenuIcons) {
            const QIcon icon(path.chopped(4) + QStringLiteral(".ico"));
            if (!icon.pixmap(16).isNull())
                item->setIcon(icon);
        }
        connect(item, &QAction::triggered, this, [this, item] { SelectLanguage(item->text()); });
        Menu->addAction(item);
    }
}

void TMultiLang::SelectLanguage(const QString& Name)
{
    const QString path = FindLanguageFile(Name);
    if (path.isEmpty())
        return;
    QString error;
    if (!LoadLanguageFile(path, &error)) {
        ShowErrorText(error);
        return;
    }
    CurrentLanguageName = m_session.LanguageName = Name;
    const QLocale locale = LanguageLocale(path);
    SetTextLocale(locale);
    applyQtTexts(&locale);
    TranslateAll();
}

void TMultiLang::applyQtTexts(const QLocale* Locale)
{
    if (m_qtTexts) {
        QCoreApplication::removeTranslator(m_qtTexts);
        delete m_qtTexts;
        m_qtTexts = nullptr;
    }
    if (!Locale)
        return;
    auto* texts = new QTranslator(this);
    if (texts->load(*Locale, QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(texts);
        m_qtTexts = texts;
    } else {
        delete texts; // English, or a language Qt has no texts for: its own texts stay
    }
}

void TMultiLang::LoadOriginalLanguage()
{
    if (OriginalLanguageFile.isEmpty())
        return;
    QString error;
    if (!LoadLanguageFile(UserLanguageFolder() + OriginalLanguageFile, &error)) {
        if (OriginalLines().isEmpty()) {
            ShowErrorText(error);
            return;
        }
        // Not written at start, or gone since: the texts kept at start are the same texts.
        SetCurrentLanguage(OriginalLines());
    }
    CurrentLanguageName = m_session.LanguageName = OriginalLanguageFile;
    SetTextLocale(QLocale::system());
    applyQtTexts(nullptr);
    TranslateAll();
}

void TMultiLang::TranslateAll()
{
    const QList<QWidget*> forms = Forms();
    TranslateComponent(forms.constFirst(), forms.constFirst());
    TranslateTextTable(m_session.BuiltInTexts);
    for (QWidget* form : forms.mid(1))
        TranslateComponent(form, form);
    ApplyHelpFile();
    SetManualFile(HelpFile);
    // Texts a form composed from language texts (status bars, information labels, dates) are
    // its own to write again; Qt's change event reaches every widget of each window.
    QEvent change(QEvent::LanguageChange);
    for (QWidget* form : QApplication::topLevelWidgets()) {
        if (!form->parentWidget())
            QCoreApplication::sendEvent(form, &change);
    }
}

void TMultiLang::TranslateComponent(QWidget* Form, QObject* Component)
{
    for (QObject* owned : ownedComponents(Component))
        TranslateComponent(Form, owned);
    for (const TTextSlot& slot : componentSlots(Form, Component)) {
        if (!slot.Translatable)
            continue;
        // Ours while it is the text we set last, or before that, the built-in text.
        const QVariant last = slot.Holder->property(slot.Mark.constData());
        const std::optional<QString> original = OriginalText(slot.Key);
        const bool ours = last.isValid() ? last.toString() == slot.Text : !original || *original == slot.Text;
        if (!ours)
            continue;
        const QString text = LookupTranslation(slot.Key, slot.Text);
        if (text != slot.Text)
            slot.Set(text);
        slot.Holder->setProperty(slot.Mark.constData(), text);
    }
}

void TMultiLang::CollectComponent(QWidget* Form, QObject* Component)
{
    // An excluded menu still has its own item.
    const bool excluded = IsExcluded(Component->objectName());
    for (QObject* owned : ownedComponents(Component)) {
        if (!excluded || isOwnMenuAction(owned, Component))
            CollectComponent(Form, owned);
    }
    // Items of an excluded menu that another object owns stay out as well.
    if (auto* action = qobject_cast<QAction*>(Component)) {
        const QList<QObject*> objects = action->associatedObjects();
        for (QObject* o : objects) {
            if (qobject_cast<QMenu*>(o) && IsExcluded(o->objectName()))
                return;
        }
    }
    for (const TTextSlot& slot : componentSlots(Form, Component)) {
        if (slot.Exported)
            ExportList << slot.Key + u'=' + slot.Text;
    }
}

void TMultiLang::collectAll()
{
    ExportList.clear();
    const QList<QWidget*> forms = Forms();
    CollectComponent(forms.constFirst(), forms.constFirst());
    CollectTextTable(m_session.BuiltInTexts);
    ExportList << kTextsForm + u'.' + kTextsForm + u'=' + kTextsCaption;
    QStringList open;
    for (QWidget* form : forms.mid(1)) {
        CollectComponent(form, form);
        open << form->objectName();
    }
    for (const std::unique_ptr<QWidget>& form : CreateClosedForms(m_session, open))
        CollectComponent(form.get(), form.get());
}

bool TMultiLang::ExportLanguage(bool AskForFile)
{
    collectAll();
    QString path = UserLanguageFolder() + OriginalLanguageFile;
    if (AskForFile) {
        path = AskSaveFileName(QStringLiteral("Export Current Language"), QString(), QString(), UserLanguageFolder());
        if (path.isEmpty())
            return false;
    }
    QString error;
    if (WriteExport(path, &error))
        return true;
    ShowErrorText(error);
    return false;
}

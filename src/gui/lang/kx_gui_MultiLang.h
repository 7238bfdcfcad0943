// kx_gui_MultiLang.h: the language engine: the Languages menu and the texts of every form
#pragma once
#include "lang/kx_unit_LanguageStore.h"
#include <QObject>

class TSession;
class QLocale;
class QMenu;
class QTranslator;
class QWidget;

/// Owned by the main window. Forms are found by object name: every top-level window with a
/// name is a form, and a form shown for the first time (or again) gets the loaded language
/// through an application-wide event filter, so forms added later need no code here.
///
/// Texts by kind of component: labels, check boxes, menu items and pages of a tab widget:
/// their caption under "form.name"; tool-bar actions and tool buttons: their tool tip; list
/// views (tree views with a header): column n under "form.name.n"; tab bars: tab n under
/// "form.name.n". The built-in text table is the form "frmTexts".
///
/// A text that the program's code replaced after the form was built (a label showing a
/// value) is left alone: a text is translated only while it still is the built-in text or
/// the translation last set.
class TMultiLang final : public QObject, public TLanguageStore
{
    Q_OBJECT
public:
    /// MainForm (not owned) is the first form of every walk.
    /// Session: whose text table, language name and original language file it keeps.
    TMultiLang(TSession& Session, QWidget* MainForm);
    ~TMultiLang() override;

    /// Sets OriginalLanguageFile from the session, fills ExcludedNames, removes a lone
    /// placeholder item from the menu and builds the menu.
    void SetupLanguageMenu(QMenu* Menu);
    /// Once at start, after all forms exist: upper-case the keys of the built-in table, write
    /// the original-language file (a failure is silent: the built-in texts stay), select the
    /// language saved under "View\Language".
    void StartLanguage();

    void BuildLanguageMenu(QMenu* Menu);
    void SelectLanguage(const QString& Name);
    void LoadOriginalLanguage();
    /// Writes the current texts of all forms, to a file the user picks or to the
    /// original-language file; false when nothing was written.
    bool ExportLanguage(bool AskForFile);
    void TranslateAll();
    void TranslateComponent(QWidget* Form, QObject* Component);
    void CollectComponent(QWidget* Form, QObject* Component);

    /// The open forms: the main form first, then the other named windows by name.
    QList<QWidget*> Forms() const;
    static bool IsForm(const QWidget* Widget);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TSession& m_session;
    void collectAll();
    /// Qt's own texts (standard buttons, file dialogs) in Locale's language, from the
    /// translations Qt ships; none for the original language.
    void applyQtTexts(const QLocale* Locale);
    QWidget* m_mainForm; // not owned
    QTranslator* m_qtTexts = nullptr; // owned (QObject child); installed while a language has them
};

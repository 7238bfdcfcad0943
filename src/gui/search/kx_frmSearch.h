// kx_frmSearch.h: the search window: criteria pages, result lists, Locate, saved searches
#pragma once
#include "gui/search/kx_gui_SearchModels.h"
#include "search/kx_unit_Search.h"
#include <QWidget>

class TSession;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class TResultView;
class TSearchHost;

/// Modeless; created once and shown again and again. Controls carry their given object names.
class TfrmSearch final : public QWidget, private TSearchProgress
{
    Q_OBJECT
public:
    enum TPage { tsGeneral, tsAdvanced, tsReplace, tsAnywhere, ysCollections, tsOptions };

    explicit TfrmSearch(TSession& Session, QWidget* Parent = nullptr);
    ~TfrmSearch() override;

    /// The main window, for selections, Locate, Properties and export. Not owned.
    void SetHost(TSearchHost* Host);

    // How the main window opens the window.
    /// SelectedOnly: the search is limited to the nodes selected in the main window.
    void ShowFind(bool SelectedOnly = false);
    void ShowSearchBy(const QString& Name);
    void ShowSearchDuplicates(const QString& Name);

    /// The criteria as the controls hold them, and the reverse.
    TSearchCriteria Criteria() const;
    void SetCriteria(const TSearchCriteria& Criteria);
    const TSearch& Search() const { return m_search; }
    bool Searching() const { return m_search.Running(); }
    QString PanelText(const QString& StatusBar, int Panel) const;

    // Commands.
    void tbFindClick();
    void tbNewClick();
    void tbStopClick();
    void tbLoadClick();
    void tbSaveClick();
    void tbExportClick();
    void tbHelpClick();
    void pmiLocateClick();
    void pmiPropertiesClick();
    void slvColumnClick(TResultView* List, int Column);
    /// Saves a search to or loads one from FileName (the dialogs' part done).
    bool SaveSearch(const QString& FileName);
    bool LoadSearch(const QString& FileName);

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TSession& m_session; // not owned: the main window's
    void ShowSearchStatus(const QString& Text) override;
    void ProcessEvents() override;

    void buildPages();
    void buildResults();
    void connectControls();
    void updateEnabledStates();
    void syncMirrors();
    void setSearching(bool Searching);
    void reportCounters();
    void showDateNames();
    void refreshLists();
    void growLists();
    bool collectionsListActive() const;
    TResultView* visibleResultList() const;
    TSearchResultModel* modelOf(TResultView* List) const;
    TLibNode* selectedCollectionNode() const;
    TLibFolderItem* selectedEntry() const; // of the visible result list's first selected row
    void locateEntry(TLibFolderItem* Entry);
    void restoreLayout();
    void storeLayout() const;

    TSearch m_search;
    TSearchHost* m_host = nullptr; // not owned
    TSearchResultModel* m_slvModel;
    TSearchResultModel* m_dupModel;
    TSearchColModel* m_colModel;
    TSortDirections m_directions; // the window lives as long as the program, so do these

    QToolBar* m_toolBar; // "tb"
    QTabWidget* pcFind;
    QLineEdit *edSearch, *edVol, *edType, *edCom, *edAny, *edrepCom, *edcolCaption, *edcolUrl, *edcolCom;
    QComboBox *cbCat, *edLoc, *edrepCat, *cbSign, *cbK;
    QCheckBox *cbDate1, *cbDate2, *cbSize, *cbrepcat, *cbrepcom, *cbSel, *cbFoldersOnly, *cbCase, *cbDup;
    QComboBox* cbDupKind; // what makes duplicates: name, name and size, or content
    QDateEdit *edDate1, *edDate2;
    QSpinBox* edSize;
    QToolButton *tbFind, *tbNew, *tbLoad, *tbSave, *tbExport, *tbStop, *tbSelected, *tbDuplicates, *tbMatchCase,
        *tbHelp;
    QSplitter* splitter;
    QWidget *panCol, *panLV;
    TResultView *lvCol, *slv, *slvdup;
    QMenu* pmFind;
    TResultView* m_commandSource = nullptr; // the list the last Locate or Properties came from
    QStatusBar *sb, *sb_main;
    QList<QLabel*> m_sbPanels;
    QLabel* m_sbMainPanel;
};

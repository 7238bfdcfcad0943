// kx_testSoak.h: random use of the real main window while long actions run on generated data
#pragma once
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <memory>

class TfrmMain;
class QAbstractItemModelTester;
class QDialog;
class QWidget;
class QMessageLogContext;
class TSoakAskScope;
class TShellScope;

/// What one run did and found.
struct TSoakCounts
{
    qint64 Steps = 0; // everything below, one per timer tick
    qint64 Commands = 0; // enabled commands triggered
    qint64 Selections = 0;
    qint64 Paints = 0;
    qint64 Dialogs = 0; // modal dialogs answered
    qint64 Nested = 0; // steps taken while a command or action was still running
    qint64 SourceChanges = 0;
    QStringList Findings; // model tester complaints and list rows that outlived their entries
};

/// Drives a main window like an impatient user: each tick of a timer triggers a random enabled
/// command, selects nodes or rows, paints a view, changes the source folders or answers the
/// modal dialog that is open. Commands run scans, updates, imports, loads, saves and searches
/// on the folders and libraries it generates, and the ticks go on inside their event
/// processing. The same seed makes the same choices.
class TSoakDriver
{
public:
    /// Makes the source folders, two libraries and an export text below WorkDir (existing and
    /// empty) through Window's library, which is left empty.
    TSoakDriver(TfrmMain& Window, const QString& WorkDir, quint32 Seed);
    ~TSoakDriver();
    TSoakDriver(const TSoakDriver&) = delete;
    TSoakDriver& operator=(const TSoakDriver&) = delete;

    /// Takes Steps steps, or goes on until Minutes have passed when Minutes > 0, then stops
    /// what still runs and returns once every command has come back.
    void Run(qint64 Steps, double Minutes = 0);
    const TSoakCounts& Counts() const { return m_counts; }

    /// The seed of KX_SOAK_SEED when set, else one drawn from the system.
    static quint32 SeedFromEnvironment();

private:
    void tick();
    void step();
    void finishTick();
    bool budgetLeft() const;
    void answerDialog(QDialog* Dialog);
    void triggerCommand();
    void clickSearchWindow();
    void selectNode();
    void selectColNode();
    void selectRows();
    void paintSomething();
    void changeSources();
    void checkList();
    void makeSources();
    void makeLibraries();
    QString pick(const QStringList& List);
    QWidget* searchWindow() const;
    /// Complaints of the model testers become findings of the run that is going on.
    static void recordModelTesterMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Text);

    TfrmMain& m_window;
    QString m_dir;
    QRandomGenerator m_random;
    std::unique_ptr<TSoakAskScope> m_ask;
    std::unique_ptr<TShellScope> m_shell;
    std::unique_ptr<QAbstractItemModelTester> m_testers[3];
    QStringList m_sources; // folders the add and update dialogs are given
    TSoakCounts m_counts;
    qint64 m_stepBudget = 0;
    double m_minutes = 0;
    QElapsedTimer m_clock;
    int m_depth = 0; // ticks running inside other ticks' commands
    bool m_stopping = false;
    QDialog* m_lastDialog = nullptr; // not owned; only compared, the dialog seen at the last tick
};

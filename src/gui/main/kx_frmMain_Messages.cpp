// kx_frmMain_Messages.cpp: problems written while the messages pane is closed are pointed out
// in the status bar, and a click there opens the pane
#include "gui/main/kx_frmCheckResults.h"
#include "gui/main/kx_frmMain.h"
#include "gui/main/kx_gui_PanelBar.h"
#include "lang/kx_unit_Texts.h"
#include <QAction>
#include <QBoxLayout>
#include <QStyle>
#include <QToolButton>
#include <utility>

void TfrmMain::createUnseenErrorsButton()
{
    sbMessages = new QToolButton(sb_main);
    sbMessages->setObjectName(QStringLiteral("sbMessages"));
    sbMessages->setAutoRaise(true);
    sbMessages->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    sbMessages->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The tip is the caption the language files translate; the text counts.
    sbMessages->setToolTip(QStringLiteral("Show the messages"));
    sbMessages->hide();
    if (auto* row = qobject_cast<QBoxLayout*>(sb_main->layout()))
        row->addWidget(sbMessages);
    connect(sbMessages, &QToolButton::clicked, this, &TfrmMain::sbMessagesClick);
}

void TfrmMain::ErrorLineAdded()
{
    if (Action(QStringLiteral("miViewMessages"))->isChecked())
        return;
    ++m_unseenErrors;
    m_checkOutcomeShown = false;
    sbMessages->setText(FormatText(GetText(QStringLiteral("infoUnseenErrors")), { QString::number(m_unseenErrors) }));
    sbMessages->show();
}

void TfrmMain::sbMessagesClick()
{
    // A check's outcome on the button leads back to its results as well.
    if (std::exchange(m_checkOutcomeShown, false) && m_frmCheckResults->RowCount() > 0) {
        m_frmCheckResults->show();
        m_frmCheckResults->raise();
        m_frmCheckResults->activateWindow();
    }
    Action(QStringLiteral("miViewMessages"))->setChecked(true);
    ApplyView();
}

void TfrmMain::forgetUnseenErrors()
{
    m_unseenErrors = 0;
    m_checkOutcomeShown = false;
    sbMessages->hide();
}

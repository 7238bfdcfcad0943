// kx_gui_EmptyLibraryView.cpp: what the file list shows while the library holds no volume
#include "gui/main/kx_gui_EmptyLibraryView.h"
#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Builds the panel that lies over the empty file list: a hint, two buttons to begin with and a
// column for recent libraries. SetRecentItems refills that column from the actions it is given.
// Cover lays the view over its parent and watches it, so that eventFilter can follow each resize.
TEmptyLibraryView::TEmptyLibraryView(QWidget* Parent)
    : QWidget(Parent)
{
    setObjectName(QStringLiteral("lvEmpty"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    lblEmpty = new QLabel(QStringLiteral("This library holds no volume yet. Begin with one of these:"), this);
    lblEmpty->setObjectName(QStringLiteral("lblEmpty"));
    lblEmpty->setWordWrap(true);
    btnEmptyAdd = new QPushButton(QStringLiteral("&Add a volume (a disc, a drive or a folder)..."), this);
    btnEmptyAdd->setObjectName(QStringLiteral("btnEmptyAdd"));
    btnEmptyOpen = new QPushButton(QStringLiteral("&Open a library..."), this);
    btnEmptyOpen->setObjectName(QStringLiteral("btnEmptyOpen"));
    lblEmptyRecent = new QLabel(QStringLiteral("Recent libraries:"), this);
    lblEmptyRecent->setObjectName(QStringLiteral("lblEmptyRecent"));

    auto* column = new QVBoxLayout;
    column->addWidget(lblEmpty);
    column->addSpacing(8);
    column->addWidget(btnEmptyAdd);
    column->addWidget(btnEmptyOpen);
    column->addSpacing(16);
    column->addWidget(lblEmptyRecent);
    m_recent = new QVBoxLayout;
    m_recent->setSpacing(0);
    column->addLayout(m_recent);
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    centred->addLayout(column);
    centred->addStretch();
    auto* outer = new QVBoxLayout(this);
    // One share of the spare height goes above the block and two below, so with 300 spare pixels
    // it starts 100 down.
    outer->addStretch();
    outer->addLayout(centred);
    outer->addStretch(2);
}

void TEmptyLibraryView::SetRecentItems(const QList<QAction*>& Items)
{
    // A button may be the one whose click runs this (an opened library that is empty too).
    while (QLayoutItem* item = m_recent->takeAt(0)) {
        // takeAt hands over the layout item but not its widget, so both are disposed of here. The
        // button is hidden at once because deleteLater keeps it alive until control is back in the
        // event loop.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    for (QAction* item : Items) {
        auto* button = new QToolButton(this);
        // The button takes its text from the action and triggers it when clicked.
        button->setDefaultAction(item);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_recent->addWidget(button);
    }
    lblEmptyRecent->setVisible(!Items.isEmpty());
}

// Covered has to be the view's parent: its rect serves as the view's geometry, and eventFilter
// reacts to the parent's resizes alone.
void TEmptyLibraryView::Cover(QWidget* Covered)
{
    Covered->installEventFilter(this);
    setGeometry(Covered->rect());
    raise();
}

bool TEmptyLibraryView::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::Resize && Watched == parentWidget())
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(Watched, Event);
}

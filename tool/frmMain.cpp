// frmMain.cpp: four text boxes, their load/save menu and the translate button
#include "frmMain.h"
#include "kx_unit_LineFile.h"
#include "kx_unit_Merge.h"
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace Verbatrix {

namespace {

    // Qt ends each block of the raw text with U+2029 rather than a newline, so the split is made
    // on that character.
    QStringList BoxLines(const QPlainTextEdit* Box)
    {
        // The raw text keeps non-breaking spaces, which the plain text turns into blanks.
        const QString text = Box->document()->toRawText();
        // Splitting an empty string would give one empty line, and saving an empty box would then
        // write a lone CR LF instead of an empty file.
        return text.isEmpty() ? QStringList() : text.split(QChar::ParagraphSeparator);
    }

    void SetBoxLines(QPlainTextEdit* Box, const QStringList& Lines)
    {
        // The break goes only between lines: "a" and "b" become "a\nb", which BoxLines reads back
        // as two lines. A list holding one empty line looks like an empty box and reads back as no
        // lines.
        Box->setPlainText(Lines.join(u'\n'));
    }

    // The panel belongs to the splitter and the box to the panel, so the returned pointer must not
    // be deleted by the caller.
    QPlainTextEdit* AddBox(QSplitter* Column, const QString& Name, const QString& Caption)
    {
        auto* panel = new QWidget(Column);
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(2, 2, 2, 2);
        auto* label = new QLabel(Caption, panel);
        auto* box = new QPlainTextEdit(panel);
        box->setObjectName(Name);
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Replaces the standard edit menu with a signal, which the constructor connects to
        // ShowPopup.
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        label->setBuddy(box);
        layout->addWidget(label);
        layout->addWidget(box);
        Column->addWidget(panel);
        return box;
    }

} // namespace

TfrmMain::TfrmMain(QWidget* Parent)
    : QWidget(Parent)
{
    setObjectName("frmMain");
    setWindowTitle("Translation Tool");
    resize(900, 640);

    auto* splColumns = new QSplitter(Qt::Horizontal, this);
    splColumns->setObjectName("splColumns");
    splLeft = new QSplitter(Qt::Vertical, splColumns);
    splLeft->setObjectName("splLeft");
    splRight = new QSplitter(Qt::Vertical, splColumns);
    splRight->setObjectName("splRight");
    // The order of calls sets the places: file1 above file3 on the left, file2 above file4 on the
    // right. All four pointers must be set before the loop below connects them to the menu.
    file1 = AddBox(splLeft, "file1", "1. Old Original File:");
    file3 = AddBox(splLeft, "file3", "3. New Original File:");
    file2 = AddBox(splRight, "file2", "2. Old Translated File:");
    file4 = AddBox(splRight, "file4", "5. New Translated File:");

    // The top boxes of both columns keep one height; setSizes emits no splitterMoved, so no loop.
    connect(splLeft, &QSplitter::splitterMoved, splRight, [this] { splRight->setSizes(splLeft->sizes()); });
    connect(splRight, &QSplitter::splitterMoved, splLeft, [this] { splLeft->setSizes(splRight->sizes()); });

    pmMemo = new QMenu(this);
    pmMemo->setObjectName("pmMemo");
    QAction* miLoad = pmMemo->addAction("Load");
    miLoad->setObjectName("miLoad");
    QAction* miSave = pmMemo->addAction("Save");
    miSave->setObjectName("miSave");
    connect(miLoad, &QAction::triggered, this, &TfrmMain::miLoadClick);
    connect(miSave, &QAction::triggered, this, &TfrmMain::miSaveClick);
    for (QPlainTextEdit* box : { file1, file2, file3, file4 }) {
        // The box is captured by value, so each connection keeps its own box after the loop
        // variable has moved on.
        connect(
            box, &QWidget::customContextMenuRequested, this, [this, box](const QPoint& Pos) { ShowPopup(box, Pos); });
    }

    auto* layout = new QVBoxLayout(this);
    // The stretch of 1 gives spare height to the boxes, not to the step labels.
    layout->addWidget(splColumns, 1);
    const char* const steps[] = {
        "1. Load Old Original File (Use Right Mouse Click Over Memo)",
        "2. Load Old Translated File (Use Right Mouse Click Over Memo)",
        "3. Load New Original File (Use Right Mouse Click Over Memo)",
        "4. Press Translate Button",
        "5. Save New Translated File (Use Right Mouse Click Over Memo)",
    };
    int step = 0;
    for (const char* text : steps) {
        auto* label = new QLabel(text, this);
        // Counting up before use names the labels lblStep1 to lblStep5.
        label->setObjectName(QStringLiteral("lblStep%1").arg(++step));
        layout->addWidget(label);
    }
    btnTranslate = new QPushButton("4. Translate", this);
    btnTranslate->setObjectName("btnTranslate");
    layout->addWidget(btnTranslate, 0, Qt::AlignLeft);
    connect(btnTranslate, &QPushButton::clicked, this, &TfrmMain::btnTranslateClick);
}

bool TfrmMain::LoadBox(QPlainTextEdit* Box, const QString& Path)
{
    QStringList lines;
    QString error;
    if (!ReadLineFile(Path, lines, error)) {
        QMessageBox::critical(this, QString(), error);
        return false;
    }
    SetBoxLines(Box, lines);
    return true;
}

bool TfrmMain::SaveBox(QPlainTextEdit* Box, const QString& Path)
{
    QString error;
    // The format does not depend on what was loaded: a Windows-1252 file loaded and saved again
    // becomes UTF-8.
    if (!WriteLineFile(Path, BoxLines(Box), error)) {
        QMessageBox::critical(this, QString(), error);
        return false;
    }
    return true;
}

void TfrmMain::btnTranslateClick()
{
    // Merges what the boxes hold now, unsaved edits included, and overwrites file4. With "a=Open",
    // "A=Öffnen" and "b=Open" in boxes 1 to 3, the result is "b=Öffnen".
    SetBoxLines(file4, MergeTranslation(BoxLines(file1), BoxLines(file2), BoxLines(file3)));
}

void TfrmMain::ShowPopup(QPlainTextEdit* Box, const QPoint& Pos)
{
    // popup() returns at once and the menu actions run later, so the box must be remembered for
    // them here.
    m_popupBox = Box;
    pmMemo->popup(Box->mapToGlobal(Pos));
}

void TfrmMain::miLoadClick()
{
    // A cancelled dialog gives an empty path, which leaves the box alone.
    const QString path = QFileDialog::getOpenFileName(this);
    if (m_popupBox && !path.isEmpty())
        LoadBox(m_popupBox, path);
}

void TfrmMain::miSaveClick()
{
    const QString path = QFileDialog::getSaveFileName(this);
    // The result can be ignored because SaveBox has already reported a failure.
    if (m_popupBox && !path.isEmpty())
        SaveBox(m_popupBox, path);
}

} // namespace Verbatrix

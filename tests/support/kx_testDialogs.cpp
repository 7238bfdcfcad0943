// kx_testDialogs.cpp: answering modal dialogs from a timer while exec() runs
#include "kx_testDialogs.h"
#include <QApplication>
#include <QTimer>

TDialogAnswers::TDialogAnswers(const char* ClassName)
    : m_className(ClassName)
{
}

TDialogAnswers::~TDialogAnswers()
{
    *m_alive = false;
}

void TDialogAnswers::Add(TAnswer Answer)
{
    m_answers.push_back(std::move(Answer));
    if (!m_polling) {
        m_polling = true;
        QTimer::singleShot(0, [this, alive = m_alive] {
            if (*alive)
                poll();
        });
    }
}

// A command may run for a while between two dialogs, so the timer looks again until every
// answer has been given.
void TDialogAnswers::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (dialog && dialog->isVisible() && dialog->inherits(m_className)) {
        TAnswer answer = std::move(m_answers.front());
        m_answers.pop_front();
        answer(dialog);
        // A failed check returns from the answer early: close the dialog so the test goes on.
        if (dialog->isVisible())
            dialog->reject();
    }
    if (m_answers.empty()) {
        m_polling = false;
        return;
    }
    QTimer::singleShot(5, [this, alive = m_alive] {
        if (*alive)
            poll();
    });
}

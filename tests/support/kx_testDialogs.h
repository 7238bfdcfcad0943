// kx_testDialogs.h: answering the modal dialogs a command opens, one after the other
#pragma once
#include <QDialog>
#include <deque>
#include <functional>
#include <memory>

/// Each answer receives the next modal dialog of the class named ClassName the moment it is
/// shown, and closes it (OK or Cancel); a dialog an answer leaves open is cancelled. Left()
/// tells whether every answer was used.
class TDialogAnswers
{
public:
    using TAnswer = std::function<void(QDialog* Dialog)>;
    explicit TDialogAnswers(const char* ClassName);
    ~TDialogAnswers();
    void Add(TAnswer Answer);
    int Left() const { return int(m_answers.size()); }

private:
    void poll();
    const char* m_className;
    std::deque<TAnswer> m_answers;
    bool m_polling = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

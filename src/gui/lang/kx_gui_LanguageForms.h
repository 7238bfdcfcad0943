// kx_gui_LanguageForms.h: the forms a language export builds when they are not open
#pragma once
#include <QStringList>
#include <memory>
#include <vector>

class QWidget;
class TSession;

/// Every form of the program that is made only when needed, built hidden so an export can
/// read its texts; forms named in Open are left out.
std::vector<std::unique_ptr<QWidget>> CreateClosedForms(TSession& Session, const QStringList& Open);

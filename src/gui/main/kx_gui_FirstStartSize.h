// kx_gui_FirstStartSize.h: the main window's size at the very first start
#pragma once
#include <QSize>

/// Most of the screen's available area, within limits that keep the window usable on a small
/// screen and not sprawling on a large one; never larger than Available.
QSize FirstStartSize(const QSize& Available);

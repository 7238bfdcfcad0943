// kx_gui_FormPosition.h: windows come back where and how the user left them
#pragma once
#include "platform/kx_unit_Registry.h"
#include <QList>

class QWidget;

/// What Qt reports of a window (or, for a child widget, its rectangle and visibility).
TWindowPlacement WindowPlacement(const QWidget* W);
/// Applies the placement stored under Key when all ten values are there; otherwise W stays
/// as it is. The rectangle is fitted onto the available screens (RectOnScreens).
void LoadWindowPlacement(QWidget* W, const QString& Key);
void SaveWindowPlacement(const QWidget* W, const QString& Key);
/// Under SettingsRoot + "Pos\" + the window's object name.
void RestoreFormPosition(QWidget* Form);
void StoreFormPosition(const QWidget* Form);
/// Where a window asking for Wanted goes on the available screen areas: Wanted itself when
/// the areas cover all of it; otherwise on the area that shows the most of it (the nearest
/// one when none does), its size shrunk to fit that area, moved inside it when its top edge
/// (where the title bar is) could be grabbed, else centred on it. Empty Screens leave Wanted
/// as it is.
QRect RectOnScreens(const QRect& Wanted, const QList<QRect>& Screens);
/// Restores Form's position each time it is shown and stores it each time it is hidden
/// (closed, accepted or rejected). Call once, in the dialog's constructor.
void KeepFormPosition(QWidget* Form);

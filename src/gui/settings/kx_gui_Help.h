// kx_gui_Help.h: opening the program's manual
#pragma once

/// Opens the manual's start page in the desktop's browser; without a manual, says which file
/// is missing.
void ShowHelpContents();

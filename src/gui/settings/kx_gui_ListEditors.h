// kx_gui_ListEditors.h: the main window's list editors, for dialogs that offer them beside their own lists
#pragma once

/// Edits the categories (or locations) list in the text editor; true when the user confirmed.
/// False without a main window. The caller refreshes its own drop-down list afterwards.
bool EditCategories();
bool EditLocations();

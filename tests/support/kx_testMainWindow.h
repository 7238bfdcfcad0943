// kx_testMainWindow.h: the main window as the window tests start it
#pragma once
#include <memory>

class TfrmMain;

/// A main window on an emptied key store, as at a user's first start, that does not beep at
/// the end of an action.
std::unique_ptr<TfrmMain> NewTestMainWindow();

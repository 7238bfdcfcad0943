// kx_testMainWindow.h: the main window as the window tests start it
#pragma once
#include <memory>

class TfrmMain;

/// Deletes the window, then the session it was built over, as main() ends.
struct TMainWindowDeleter
{
    void operator()(TfrmMain* Window) const;
};
/// A main window together with the session it owns for a test.
using TTestMainWindow = std::unique_ptr<TfrmMain, TMainWindowDeleter>;

/// A main window over a new session, on the key store as it is.
TTestMainWindow NewMainWindow();
/// A main window on an emptied key store, as at a user's first start, that does not beep at
/// the end of an action.
TTestMainWindow NewTestMainWindow();

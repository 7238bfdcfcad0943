// kx_fuzz_keyStore.cpp: the key store file (registry.json) read and every setting looked up
#include "app/kx_unit_Session.h"
#include "app/kx_unit_Settings.h"
#include "kx_fuzzFile.h"
#include "platform/kx_unit_AppPaths.h"
#include "platform/kx_unit_KeyStore.h"
#include "platform/kx_unit_Registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QString folder = FuzzFolder();
    FuzzFile(QFileInfo(KeyStoreFile()).absoluteFilePath().mid(folder.size()), Data, Size);
    TKeyStore::Reset(); // read the file afresh; no store of an earlier run stays
    TSession g;
    ReadSettings(MainSettings(g));
    ReadSettings(PrintSettings(g));
    g.Handlers.LoadFromRegistry();
    (void)ReadWindowPlacement(SettingsRoot + QStringLiteral("frmMain"));
    (void)RegKeyExists(SettingsRoot + QStringLiteral("Handlers"));
    TKeyStore::Reset();
    return 0;
}

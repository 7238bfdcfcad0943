// kx_fuzz_profile.cpp: a profile (.ini) file read, every value looked up, written and read back
#include "kx_fuzzFile.h"
#include "platform/kx_unit_Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QString path = FuzzFile(QStringLiteral("profile.ini"), Data, Size);
    TProfile profile;
    if (!profile.Load(path))
        return 0;
    for (const QString& section : profile.SectionNames())
        for (const QString& key : profile.KeyNames(section))
            profile.WriteString(section, key, profile.ReadString(section, key) + u'x');
    const QString copy = FuzzFolder() + QStringLiteral("profile-copy.ini");
    if (profile.Save(copy)) {
        TProfile again;
        again.Load(copy);
    }
    return 0;
}

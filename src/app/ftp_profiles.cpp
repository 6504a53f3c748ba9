/*
 * Registers the profile, its list and the model around them with the persistence layer, and offers
 * lookups over the list. The upload controller constructs the model, loads and saves it, and finds
 * a profile by host, port and user.
 */
#include "app/ftp_profiles.h"

#include "framework/settings_file.h"
#include "platform/persist/class_builder.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/sysutils.h"

namespace vx {

const TClassInfo& TFTPProfile::StaticClass() {
    using P = TFTPProfile;
    // The static local registers the class once, on the first call. The password fields stay
    // registered so that older files holding them can still be read.
    static const TClassInfo& info = TClassBuilder<P>("TFTPProfile", &TXOMObject::StaticClass())
                                        .Bool("FTPChanges", &P::FTPChanges, &P::SetFTPChanges)
                                        .Str("FTPHost", &P::FTPHost, &P::SetFTPHost)
                                        .Bool("FTPLogging", &P::FTPLogging, &P::SetFTPLogging)
                                        .Str("FTPPassword", &P::FTPPassword, &P::SetFTPPassword)
                                        .Int("FTPPort", &P::FTPPort, &P::SetFTPPort)
                                        .Str("FTPProxyHost", &P::FTPProxyHost, &P::SetFTPProxyHost)
                                        .Str("FTPProxyPassword", &P::FTPProxyPassword, &P::SetFTPProxyPassword)
                                        .Int("FTPProxyPort", &P::FTPProxyPort, &P::SetFTPProxyPort)
                                        .Str("FTPProxyUserName", &P::FTPProxyUserName, &P::SetFTPProxyUserName)
                                        .Str("FTPTarget", &P::FTPTarget, &P::SetFTPTarget)
                                        .Str("FTPUser", &P::FTPUser, &P::SetFTPUser)
                                        .Bool("FTPPassive", &P::FTPPassive, &P::SetFTPPassive)
                                        .Register();
    return info;
}

const TClassInfo& TFTPProfiles::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TFTPProfiles>("TFTPProfiles", &TXOMClass::StaticClass()).Register();
    return info;
}

const TClassInfo& TFTPProfileModel::StaticClass() {
    // Profiles has a getter but no setter: the list object is made in AfterConstruction and is not
    // replaced through the registration.
    static const TClassInfo& info =
        TClassBuilder<TFTPProfileModel>("TFTPProfileModel", &TXOMModel::StaticClass())
            .Obj<TFTPProfiles>(
                "Profiles", [](const TFTPProfileModel& m) { return m.Profiles; }, nullptr, true)
            .Register();
    return info;
}

void TFTPProfileModel::AfterConstruction() {
    TXOMModel::AfterConstruction();
    // Profiles is null until this has run, and the upload controller uses the list without
    // checking it.
    CreateClassOnce(Profiles, "Profiles", 0, this);
}

std::string ProfileDisplayName(const TFTPProfile* profile) {
    if (!profile) return "";
    // A new profile with its default values shows as "Anonymous@ (21)", since its host is still
    // empty.
    return profile->FTPUser() + "@" + profile->FTPHost() + " (" + IntToStr(profile->FTPPort()) + ")";
}

TFTPProfile* FindProfile(const TFTPProfiles* profiles, const std::string& host, int port, const std::string& user) {
    if (!profiles) return nullptr;
    for (int i = 0; i < profiles->Count(); ++i) {
        TFTPProfile* p = profiles->GetItem(i);
        // The comparison is case-sensitive for the host as well, so "Example" and "example" count
        // as two profiles.
        if (p->FTPHost() == host && p->FTPPort() == port && p->FTPUser() == user) return p;
    }
    return nullptr;
}

std::string FTPProfilesFileName() {
    return IncludeTrailingPathDelimiter(VendrixConfigFolder()) + kFTPProfilesFileName;
}

}  // namespace vx

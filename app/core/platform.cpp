// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "platform.h"

#include "errors.h"

namespace {
struct Services
{
    std::unique_ptr<SecureStore> secureStore;
    std::unique_ptr<PreferencesStore> preferences;
    std::unique_ptr<UrlOpener> urlOpener;
    std::unique_ptr<PackageInfo> packageInfo;
    std::unique_ptr<WindowControl> windowControl;
    quint64 storeRegistrations = 0;
};

// One set of services for the whole process, built on first use and empty until the register
// functions fill it.
Services &services()
{
    static Services instance;
    return instance;
}

// Turns a missing registration into an AppError naming the service, such as "Platform service not
// registered: UrlOpener", instead of dereferencing null. The reference returned lasts only until
// another service is registered in the same place.
template<typename T> T &require(const std::unique_ptr<T> &service, const char *name)
{
    if (!service)
        throw AppError(QStringLiteral("Platform service not registered: ") + QLatin1String(name));
    return *service;
}
} // namespace

SecureStore &Platform::secureStore()
{
    return require(services().secureStore, "SecureStore");
}
PreferencesStore &Platform::preferences()
{
    return require(services().preferences, "PreferencesStore");
}
UrlOpener &Platform::urlOpener()
{
    return require(services().urlOpener, "UrlOpener");
}
PackageInfo &Platform::packageInfo()
{
    return require(services().packageInfo, "PackageInfo");
}
WindowControl &Platform::windowControl()
{
    return require(services().windowControl, "WindowControl");
}

// A caller that caches what it read can keep this number beside it and read again once the number
// differs.
quint64 Platform::storeRegistrations()
{
    return services().storeRegistrations;
}

void Platform::registerSecureStore(std::unique_ptr<SecureStore> service)
{
    // The assignment destroys the store registered before, so references taken from secureStore()
    // earlier must not be used afterwards.
    services().secureStore = std::move(service);
    ++services().storeRegistrations;
}
void Platform::registerPreferences(std::unique_ptr<PreferencesStore> service)
{
    services().preferences = std::move(service);
    ++services().storeRegistrations;
}
// Not counted, like the two below: the count covers just the secure store and the preferences.
void Platform::registerUrlOpener(std::unique_ptr<UrlOpener> service)
{
    services().urlOpener = std::move(service);
}
void Platform::registerPackageInfo(std::unique_ptr<PackageInfo> service)
{
    services().packageInfo = std::move(service);
}
void Platform::registerWindowControl(std::unique_ptr<WindowControl> service)
{
    services().windowControl = std::move(service);
}

// clang-format off
// First, so that building this file shows the public header stands on its own.
#include "dravel/IData_Browser.h"
// clang-format on

#include <cxxabi.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The library opened once per process, the way a caller outside the system loads it.
void* Library() {
    // RTLD_NOW resolves the library's function references at once, so an unresolved one fails here
    // and not in a later call. RTLD_LOCAL keeps its symbols out of the global scope, which leaves
    // dlsym on this handle as the way to them. The handle is never closed, so resolved addresses
    // stay valid; a failed open stays null and is not tried again.
    static void* handle = dlopen(DRAVEL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// Pointer is a function pointer type for functions and a pointer to the variable for data. The
// result is null when the name is not exported, so it must be checked before use.
template <typename Pointer>
Pointer Resolve(const char* mangledName) {
    return reinterpret_cast<Pointer>(dlsym(Library(), mangledName));
}

std::string Demangle(const char* mangledName) {
    int status = 0;
    // The demangler returns memory from malloc, hence std::free as the deleter. On failure status
    // is not 0 and the text is null, from which no std::string may be built, so the result is then
    // an empty string.
    std::unique_ptr<char, decltype(&std::free)> text(
        abi::__cxa_demangle(mangledName, nullptr, nullptr, &status), &std::free);
    return status == 0 ? std::string(text.get()) : std::string();
}

// Names as an outside caller's object files refer to them (Itanium C++ ABI), with the declaration they stand
// for.
struct ExportedMember {
    const char* mangled;
    const char* declaration;
};

// The numbers in a name are lengths: in _ZN13IData_Browser9SetUserIDEm, 13 covers IData_Browser
// and 9 covers SetUserID, and the final m is an unsigned long parameter. Return types are not
// encoded for these members, so a changed return type would go unnoticed here.
const ExportedMember kExportedMembers[] = {
    {"_ZN13IData_BrowserC1Ev", "IData_Browser::IData_Browser()"},
    {"_ZN13IData_BrowserC1ERKS_", "IData_Browser::IData_Browser(IData_Browser const&)"},
    {"_ZN13IData_BrowseraSERKS_", "IData_Browser::operator=(IData_Browser const&)"},
    {"_ZN13IData_BrowserD1Ev", "IData_Browser::~IData_Browser()"},
    {"_ZTV13IData_Browser", "vtable for IData_Browser"},
    {"_ZN13IData_Browser8ms_pImplE", "IData_Browser::ms_pImpl"},
    {"_ZN13IData_Browser4InitEv", "IData_Browser::Init()"},
    {"_ZN13IData_Browser5ClearEv", "IData_Browser::Clear()"},
    {"_ZN13IData_Browser6UnInitEv", "IData_Browser::UnInit()"},
    {"_ZN13IData_Browser14IsLoginSucceedEv", "IData_Browser::IsLoginSucceed()"},
    {"_ZN13IData_Browser15SetLoginSucceedEb", "IData_Browser::SetLoginSucceed(bool)"},
    {"_ZN13IData_Browser11GetAppZoomXEv", "IData_Browser::GetAppZoomX()"},
    {"_ZN13IData_Browser11SetAppZoomXEd", "IData_Browser::SetAppZoomX(double)"},
    {"_ZN13IData_Browser15GetWebSigBase64EPc", "IData_Browser::GetWebSigBase64(char*)"},
    {"_ZN13IData_Browser15SetWebSigBase64EPKc", "IData_Browser::SetWebSigBase64(char const*)"},
    {"_ZN13IData_Browser13GetAppVersionERiS0_S0_", "IData_Browser::GetAppVersion(int&, int&, int&)"},
    {"_ZN13IData_Browser13SetAppVersionEiii", "IData_Browser::SetAppVersion(int, int, int)"},
    {"_ZN13IData_Browser9GetUserIDEv", "IData_Browser::GetUserID()"},
    {"_ZN13IData_Browser9SetUserIDEm", "IData_Browser::SetUserID(unsigned long)"},
    {"_ZN13IData_Browser13GetServerTimeEv", "IData_Browser::GetServerTime()"},
    {"_ZN13IData_Browser13SetServerTimeEm", "IData_Browser::SetServerTime(unsigned long)"},
    {"_ZN13IData_Browser18GetGlobalProxyInfoEP14StoreProxyInfo",
     "IData_Browser::GetGlobalProxyInfo(StoreProxyInfo*)"},
    {"_ZN13IData_Browser18SetGlobalProxyInfoERK14StoreProxyInfo",
     "IData_Browser::SetGlobalProxyInfo(StoreProxyInfo const&)"},
    {"_ZN13IData_Browser16GetAppCommFolderEPw", "IData_Browser::GetAppCommFolder(wchar_t*)"},
    {"_ZN13IData_Browser16SetAppCommFolderEPKw", "IData_Browser::SetAppCommFolder(wchar_t const*)"},
};

TEST(OutsideCallerTest, LibraryLoadsByPathAndExportsEveryMember) {
    // The test has to stop here on failure: with glibc a null handle means RTLD_DEFAULT, and dlsym
    // would then search the global scope instead of the library.
    ASSERT_NE(Library(), nullptr) << dlerror();
    for (const ExportedMember& member : kExportedMembers) {
        SCOPED_TRACE(member.declaration);
        // Checks the table itself: a mistyped mangled name gives another declaration or an empty
        // string.
        EXPECT_EQ(Demangle(member.mangled), member.declaration);
        EXPECT_NE(dlsym(Library(), member.mangled), nullptr);
    }
    // These two names must stay hidden, so for them a null result is the pass.
    EXPECT_EQ(dlsym(Library(), "_ZN12Data_BrowserC1Ev"), nullptr);
    EXPECT_EQ(dlsym(Library(), "_ZN2Qv7StrCopyEPcPKci"), nullptr);
}

// The types come from the public header; decltype takes them without referring to the library at link time.
struct Facade {
    // The members are static, so their addresses are plain function pointers that a dlsym result
    // can be cast to. Naming the field inside its own initializer is allowed because decltype does
    // not evaluate it.
    decltype(&IData_Browser::GetAppZoomX) getAppZoomX =
        Resolve<decltype(getAppZoomX)>("_ZN13IData_Browser11GetAppZoomXEv");
    decltype(&IData_Browser::SetUserID) setUserID =
        Resolve<decltype(setUserID)>("_ZN13IData_Browser9SetUserIDEm");
    decltype(&IData_Browser::GetUserID) getUserID =
        Resolve<decltype(getUserID)>("_ZN13IData_Browser9GetUserIDEv");
    decltype(&IData_Browser::SetGlobalProxyInfo) setGlobalProxyInfo =
        Resolve<decltype(setGlobalProxyInfo)>("_ZN13IData_Browser18SetGlobalProxyInfoERK14StoreProxyInfo");
    decltype(&IData_Browser::GetGlobalProxyInfo) getGlobalProxyInfo =
        Resolve<decltype(getGlobalProxyInfo)>("_ZN13IData_Browser18GetGlobalProxyInfoEP14StoreProxyInfo");
    decltype(&IData_Browser::SetAppCommFolder) setAppCommFolder =
        Resolve<decltype(setAppCommFolder)>("_ZN13IData_Browser16SetAppCommFolderEPKw");
    decltype(&IData_Browser::GetAppCommFolder) getAppCommFolder =
        Resolve<decltype(getAppCommFolder)>("_ZN13IData_Browser16GetAppCommFolderEPw");
    decltype(&IData_Browser::UnInit) unInit = Resolve<decltype(unInit)>("_ZN13IData_Browser6UnInitEv");
    // The symbol is a variable, so dlsym yields its address, and each dereference reads the
    // library's current store pointer. The const only bars writing through it.
    void* const* storePointer = Resolve<void* const*>("_ZN13IData_Browser8ms_pImplE");

    // Calling or dereferencing an unresolved member would crash the test binary, so this has to be
    // asserted before the first use.
    bool Complete() const {
        return getAppZoomX && setUserID && getUserID && setGlobalProxyInfo && getGlobalProxyInfo &&
               setAppCommFolder && getAppCommFolder && unInit && storePointer;
    }
};

TEST(OutsideCallerTest, StoreAppearsOnFirstCallAndValuesRoundTrip) {
    ASSERT_NE(Library(), nullptr) << dlerror();
    const Facade facade;
    ASSERT_TRUE(facade.Complete());

    // Holds only while nothing earlier in the process has called into the library. The test above
    // merely looks names up, which creates no store.
    EXPECT_EQ(*facade.storePointer, nullptr) << "loading the library must not create the store";
    EXPECT_EQ(facade.getAppZoomX(), 1.0);
    EXPECT_NE(*facade.storePointer, nullptr);

    // The top bit is set and the two halves differ, so a cut to 32 bits would show.
    facade.setUserID(0xFEDCBA9876543210ull);
    EXPECT_EQ(facade.getUserID(), 0xFEDCBA9876543210ull);

    StoreProxyInfo given{};
    given.nProxyType = 3;
    std::strcpy(given.szProxyServer, "proxy.example.test");
    given.nProxyPort = 3128;
    StoreProxyInfo read{};
    facade.setGlobalProxyInfo(given);
    EXPECT_TRUE(facade.getGlobalProxyInfo(&read));
    // The whole record is compared, so the part of szProxyServer behind the text must come back as
    // zeros too.
    EXPECT_EQ(std::memcmp(&read, &given, sizeof(StoreProxyInfo)), 0);

    wchar_t folder[260] = {};
    facade.setAppCommFolder(L"/home/u/数据");
    facade.getAppCommFolder(folder);
    EXPECT_STREQ(folder, L"/home/u/数据");

    facade.unInit();
    // Checked before the next getter, because a call may create the store anew. The 0 that follows
    // shows that the user id set above did not outlive it.
    EXPECT_EQ(*facade.storePointer, nullptr);
    EXPECT_EQ(facade.getUserID(), 0u);
}

}  // namespace

/*
 * Exercises the plug-in's module interface inside the simulated host: its exported entry function,
 * its name, identifier and callback objects, and repeated Init and UnInit. The fixture starts a
 * new harness for each test, and the tests make their Init, UnInit and callback getter calls on
 * its window thread. Whether the plug-in is up is judged over TCP, on the harness's port.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "support/ApiText.h"
#include "selvane/hostapi/IVkPluginMoudle.h"
#include "support/PluginHarness.h"
#include "support/TcpClient.h"

namespace {

class Module : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_plugin.Start(error)) << error;
    }
    // Asks for the exact answer to a 403 request on a new connection, so true means that requests
    // are being handled, not just that the port is open.
    bool Served() {
        testsupport::TcpClient client(m_plugin.Port());
        if (!client.Connected() || !client.Send(e2e::Request403(9950) + "\r\n")) return false;
        return client.ReadMessage() == e2e::Reply403(9950);
    }
    e2e::PluginHarness m_plugin;
};

TEST_F(Module, EveryCallOfTheExportHandsOutTheSameObjectAndVersion125) {
    // RTLD_NOLOAD yields a handle only when the library is already loaded, so this reaches the
    // harness's instance and not a second one. It still takes a reference, which dlclose gives
    // back.
    void* library = dlopen((m_plugin.Folder() + "/plugin/libselvane.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto entry = reinterpret_cast<GetVkPluginMoudleFn>(dlsym(library, VK_PLUGIN_EXPORT_NAME));
    ASSERT_NE(entry, nullptr);
    // Separate variables that start at 0, so each call has to write the version itself.
    int first = 0;
    int second = 0;
    EXPECT_EQ(entry(&first), m_plugin.Module());
    EXPECT_EQ(entry(&second), m_plugin.Module());
    EXPECT_EQ(first, 125);
    EXPECT_EQ(second, 125);
    dlclose(library);
}

TEST_F(Module, NameIdentifierAndCallbackObjects) {
    IVkPluginMoudle& module = *m_plugin.Module();
    EXPECT_EQ(std::wstring(module.GetName()), L"Selvane");
    EXPECT_EQ(module.GetGUID(), PLUGIN_GUID_SELVANE);
    void* info = nullptr;
    void* kl = nullptr;
    void* hk = nullptr;
    void* us = nullptr;
    // The pointers are checked right after this, which relies on RunOnWindowThread returning only
    // once the lambda has run.
    m_plugin.RunOnWindowThread([&] {
        module.GetQuoteInfoCallback(&info);
        module.GetQuoteKLCallback(&kl);
        module.GetTradeCallBack_HK(&hk);
        module.GetTradeCallBack_US(&us);
        // A null out is ignored.
        module.GetQuoteInfoCallback(nullptr);
        module.GetQuoteKLCallback(nullptr);
        module.GetTradeCallBack_HK(nullptr);
        module.GetTradeCallBack_US(nullptr);
    });
    EXPECT_NE(info, nullptr);
    EXPECT_NE(kl, nullptr);
    EXPECT_NE(kl, info);  // the second base of the same server
    EXPECT_NE(hk, nullptr);
    EXPECT_NE(us, nullptr);
    EXPECT_NE(hk, us);
}

TEST_F(Module, InitWithoutHostIsIgnoredAndASecondInitWhileInitialisedToo) {
    IVkPluginMoudle& module = *m_plugin.Module();
    m_plugin.RunOnWindowThread([&] { module.Init(m_plugin.Host().Core()); });  // already initialised
    EXPECT_TRUE(Served());
    // After UnInit, an Init without a host must leave the port closed, which the refused
    // connection below shows.
    m_plugin.RunOnWindowThread([&] {
        module.UnInit();
        module.Init(nullptr);
    });
    EXPECT_FALSE(testsupport::TcpClient(m_plugin.Port()).Connected());
    m_plugin.RunOnWindowThread([&] { EXPECT_EQ(module.UnInit(), 0); });  // nothing to undo
    m_plugin.RunOnWindowThread([&] { module.Init(m_plugin.Host().Core()); });
    EXPECT_TRUE(Served());
    // Two accept loops are expected: one from the harness's start and one from the last Init. Had
    // either ignored Init started the network, there would be more.
    EXPECT_EQ(e2e::CountOf(m_plugin.ReadApiLog(), "] CPluginNetwork::AccpetLoop begin ...\r\n"), 2u);
}

}  // namespace

/*
 * Prepares a private plug-in folder, then runs the plug-in on a thread of its own. The
 * constructors only keep a failure in m_copyError, and Start reports it. WindowThreadMain loads,
 * initialises, serves messages and tears down on one thread, while Start blocks until loading has
 * succeeded or failed. Stop ends the message loop and joins, and RunOnWindowThread carries work to
 * that thread through a hidden window.
 */
#include "support/PluginHarness.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "support/FileBytes.h"

namespace e2e {

namespace fs = std::filesystem;

PluginHarness::PluginHarness(const std::string& configIni, hostsim::SimHostOptions options)
    : m_host(options) {
    PreparePluginFolder();
    std::string config = configIni;
    if (config.empty()) {
        m_port = FreeLoopbackPort();
        config = hostsim::PluginCopy::ListenConfigIni("127.0.0.1", std::to_string(m_port));
    }
    if (m_copy != nullptr) m_copy->WriteConfigIni(config, m_copyError);
}

PluginHarness::PluginHarness(NoConfigIni, hostsim::SimHostOptions options) : m_host(options) {
    PreparePluginFolder();
}

void PluginHarness::PreparePluginFolder() {
    m_copy = hostsim::PluginCopy::Make(SELVANE_PLUGIN_PATH, "vorn-e2e", m_copyError);
    if (m_copy == nullptr) return;
    // The log goes below the roaming application-data folder.
    setenv("XDG_DATA_HOME", (m_copy->Folder() + "/xdg").c_str(), 1);
}

PluginHarness::~PluginHarness() {
    Stop();
}

namespace {
const std::string kNoCopy;
// Harnesses started and not yet stopped: their copies are links of one library, which a process loads once.
std::atomic<int> g_started{0};
}  // namespace

const std::string& PluginHarness::Folder() const {
    return m_copy != nullptr ? m_copy->Folder() : kNoCopy;
}

const std::string& PluginHarness::PluginPath() const {
    return m_copy != nullptr ? m_copy->LibraryPath() : kNoCopy;
}

bool PluginHarness::Start(std::string& error) {
    if (m_copy == nullptr || !m_copyError.empty()) {
        error = m_copyError;
        return false;
    }
    // The increment claims the slot atomically: a previous count of 0 wins, and a loser takes its
    // own increment back.
    if (g_started.fetch_add(1) != 0) {
        g_started.fetch_sub(1);
        error = "another plug-in harness runs in this process: both would load one library";
        return false;
    }
    platform::Event ready;
    m_windowThread = std::thread([this, &error, &ready] { WindowThreadMain(error, ready); });
    // error and ready belong to this call, so the thread may use them only until it sets the
    // event.
    ready.Wait(-1);
    m_started = m_library.IsLoaded();
    if (!m_started) {
        // Stop returns early while m_started is false, so a failed load has to be joined here.
        m_windowThread.join();
        g_started.fetch_sub(1);
    }
    return m_started;
}

void PluginHarness::WindowThreadMain(std::string& error, platform::Event& ready) {
    if (!m_library.Load(m_copy->LibraryPath(), error)) {
        ready.Set();
        return;
    }
    m_windowThreadHandle = platform::CurrentThread();
    m_invoker = platform::CreateHiddenWindow([](platform::HWND, UINT, platform::WPARAM, platform::LPARAM l) {
        (*reinterpret_cast<const std::function<void()>*>(l))();
        return platform::LRESULT{0};
    });
    m_library.Module()->Init(m_host.Core());
    m_host.AttachPlugin(*m_library.Module());
    ready.Set();
    platform::RunMessageLoop();
    // False after UnloadWithoutUnInit, when there is no module left to call.
    if (m_library.IsLoaded()) {
        m_host.DetachPlugin();
        m_library.Module()->UnInit();
        m_library.Unload();
    }
    platform::DestroyWindow(m_invoker);
}

void PluginHarness::UnloadWithoutUnInit() {
    RunOnWindowThread([this] {
        m_host.DetachPlugin();
        m_library.Unload();
    });
}

void PluginHarness::RunOnWindowThread(const std::function<void()>& fn) {
    // Passing the address of fn works because the send returns only after the handler has run it.
    platform::SendMessage(m_invoker, platform::WM_USER, 0, reinterpret_cast<platform::LPARAM>(&fn));
}

void PluginHarness::Stop() {
    if (!m_started) return;
    m_started = false;
    platform::RequestQuit(m_windowThreadHandle, 0);
    m_windowThread.join();
    // Released after the join, by which time the thread has unloaded the library.
    g_started.fetch_sub(1);
}

std::string PluginHarness::ReadApiLog() const {
    const fs::path logs = Folder() + "/xdg/vorn/1.0/logs";
    std::error_code ec;
    // Returns the first entry found; with ec, a missing folder gives an empty range instead of
    // throwing.
    for (const auto& entry : fs::directory_iterator(logs, ec)) return ReadFileBytes(entry.path());
    return {};
}

}  // namespace e2e

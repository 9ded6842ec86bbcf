/*
 * Serves the files of one folder over HTTP from a background thread and bends the answer for
 * chosen paths. Start() binds, launches the accept loop and asks itself for a page before it
 * reports success. Each other request passes through Handle(), which records it, copies the rule
 * for its path and lets Answer() choose between redirect, fault and file. One mutex guards the
 * rules, the records and the stop and release flags, and one condition variable wakes both paused
 * bodies and waiting callers. Stop() raises its flag before it ends the library server, because a
 * paused body would otherwise hold up the join.
 */
#include "tools/histdata-server/HistDataServer.h"

#include <dirent.h>
#include <fcntl.h>
#include <httplib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace histserver {
namespace {

constexpr const char* kContentType = "application/octet-stream";
// Asked by Start() itself: once it is answered the accept loop runs, and Stop() can end it.
constexpr const char* kReadyPath = "/.histdata-server-ready";
// Endless and huge bodies go out in pieces of this size, all zero bytes.
constexpr size_t kStreamPieceBytes = 64 * 1024;
// The shift is done in size_t, since 4 << 30 does not fit an int; the result is 4294967296 bytes.
constexpr size_t kHugeBodyBytes = size_t{4} << 30;

// The kernel's table of IPv4 TCP sockets gives the inode of the connection with these two ports.
unsigned long FindConnectionInode(int localPort, int remotePort) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // column titles
    while (std::getline(table, line)) {
        unsigned local = 0, remote = 0;
        unsigned long inode = 0;
        // Suppressed fields do not count, so a full match returns 3. In "0: 0100007F:1F90
        // 0100007F:C350 01 ..." the ports are hexadecimal, 8080 and 50000, and six more fields are
        // skipped before the inode. A loopback connection has a row for each end with the ports
        // swapped, so the order of the comparison picks the server's end.
        if (std::sscanf(line.c_str(), "%*s %*[^:]:%x %*[^:]:%x %*s %*s %*s %*s %*s %*s %lu", &local, &remote,
                        &inode) == 3 &&
            static_cast<int>(local) == localPort && static_cast<int>(remote) == remotePort)
            return inode;
    }
    return 0;
}

// The server library does not hand out its sockets: the request's own descriptor is found by the
// socket's inode, through the descriptor links only, so no other thread's descriptor is touched.
int FindConnectionSocket(int localPort, int remotePort) {
    // Inode 0 means no row matched; the folder is then not opened and the caller gets -1.
    const unsigned long inode = FindConnectionInode(localPort, remotePort);
    DIR* folder = inode ? opendir("/proc/self/fd") : nullptr;
    if (!folder) return -1;
    const std::string wanted = "socket:[" + std::to_string(inode) + "]";
    int found = -1;
    while (dirent* item = readdir(folder)) {
        char link[64] = {};
        const std::string path = std::string("/proc/self/fd/") + item->d_name;
        // readlink does not terminate the text, so the comparison uses the returned length. The
        // entries "." and ".." are not links, give -1 and are passed over.
        const ssize_t length = readlink(path.c_str(), link, sizeof(link) - 1);
        if (length > 0 && wanted == std::string(link, static_cast<size_t>(length))) {
            found = std::atoi(item->d_name);
            break;
        }
    }
    closedir(folder);
    return found;
}

// Closing with a zero linger time sends a reset. The descriptor number stays in use on /dev/null, so the
// server library later closes that instead of a descriptor some other code may have been given meanwhile.
void ResetConnection(int localPort, int remotePort) {
    const int fd = FindConnectionSocket(localPort, remotePort);
    if (fd < 0) return;
    const linger abortive{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive));
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        // dup2 closes the socket and puts /dev/null on its number in one step, so no other thread
        // can be given the number in between. The linger option must be set before this, as this
        // close is what sends the reset.
        dup2(null, fd);
        close(null);
    }
}

// Accepts a path that starts with "/" and has no segment that is exactly "..": "/files/../x" is
// refused, "/files/a..b" is accepted.
bool IsSafeUrlPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part == "..") return false;
    }
    return true;
}

}  // namespace

CHistDataServer::CHistDataServer(std::string rootFolder) : m_root(std::move(rootFolder)) {}

CHistDataServer::~CHistDataServer() {
    Stop();
}

// Returns false without touching anything if a server already exists. When the final self-request
// fails, the thread and m_server remain, so Stop() or the destructor has to end them before
// another Start().
bool CHistDataServer::Start(int port, const std::string& host) {
    if (m_server) return false;
    m_host = host;
    m_server = std::make_unique<httplib::Server>();
    // One request per connection: an idle kept-alive connection would hold Stop() for seconds.
    m_server->set_keep_alive_max_count(1);
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, response);
    };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    // The library returns the chosen port in the first case but only success or failure in the
    // second, so both are brought to one form: a positive port, or a value that counts as failure.
    if (port == 0)
        m_port = m_server->bind_to_any_port(host);
    else
        m_port = m_server->bind_to_port(host, port) ? port : -1;
    if (m_port <= 0) {
        m_server.reset();
        return false;
    }
    {
        // Clears what an earlier Stop() or ReleaseSlowBodies() left behind, before any handler can
        // run. Rules, recorded requests and the body counters carry over from one run to the next.
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = false;
        m_released = false;
    }
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    httplib::Client self(host, m_port);
    self.set_connection_timeout(10);
    self.set_read_timeout(10);
    const httplib::Result ready = self.Get(kReadyPath);
    return ready && ready->status == 200;
}

// The order matters: the flag and the wake-up let paused and endless bodies return, stop() ends
// the accept loop, and the join waits for it. Only then may m_server go, as the thread is still
// inside it until the join. A second call does nothing.
void CHistDataServer::Stop() {
    if (!m_server) return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_server->stop();
    if (m_thread.joinable()) m_thread.join();
    m_server.reset();
}

std::string CHistDataServer::GetBaseUrl() const {
    return "http://" + m_host + ":" + std::to_string(m_port);
}

// Changes only the fault of the path's rule and keeps its headers and redirect. A redirect set for
// the same path still wins in Answer().
void CHistDataServer::SetFault(const std::string& path, Fault fault) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_rules[path].fault = fault;
}

void CHistDataServer::SetRedirect(const std::string& path, const std::string& location) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_rules[path].redirect = location;
}

void CHistDataServer::SetHeader(const std::string& path, const std::string& name, const std::string& value) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_rules[path].headers.emplace_back(name, value);
}

// Drops redirects and added headers as well as faults. A request already being answered keeps the
// copy of the rule it took.
void CHistDataServer::ClearFaults() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_rules.clear();
}

// The release lasts until the next Start(): slow bodies requested later send both parts without a
// pause.
void CHistDataServer::ReleaseSlowBodies() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_released = true;
    }
    m_changed.notify_all();
}

// The counter is not reset by ClearFaults() or Start(), so after the first slow body this returns
// true at once.
bool CHistDataServer::WaitForSlowBodyStarted(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, timeout, [this] { return m_slowBodiesStarted > 0; });
}

bool CHistDataServer::WaitForStreamedBodies(int count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, timeout,
                              [&] { return static_cast<int>(m_streamedBodies.size()) >= count; });
}

std::vector<StreamedBody> CHistDataServer::GetStreamedBodies() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_streamedBodies;
}

int CHistDataServer::GetRequestCount(const std::string& path) const {
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(
        std::count_if(m_requests.begin(), m_requests.end(),
                      [&](const RecordedRequest& request) { return request.path == path; }));
}

std::vector<RecordedRequest> CHistDataServer::GetRequests() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

// Rules are not merged. A path with an entry of its own, even one that only adds a header, gets
// that entry alone; the "" entry serves paths that have none.
CHistDataServer::PathRule CHistDataServer::RuleFor(const std::string& path) const {
    std::lock_guard<std::mutex> guard(m_lock);
    auto rule = m_rules.find(path);
    if (rule == m_rules.end()) rule = m_rules.find("");
    return rule == m_rules.end() ? PathRule{} : rule->second;
}

// False for a refused path, a missing file or anything but a regular file, which Answer() turns
// into a 404; a directory such as "/files" ends there too.
bool CHistDataServer::ReadServedFile(const std::string& path, std::string& bytes) const {
    if (!IsSafeUrlPath(path)) return false;
    const std::string file = m_root + path;
    struct stat info {};
    if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream content;
    // With an empty file nothing is inserted, which marks content as failed but not stream, so the
    // result is still true with an empty body.
    content << stream.rdbuf();
    bytes = content.str();
    return !stream.bad();
}

void CHistDataServer::Handle(const httplib::Request& request, httplib::Response& response) {
    if (request.path == kReadyPath) return response.set_content("ready", "text/plain");
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_requests.push_back(
            {request.method, request.path, {request.headers.begin(), request.headers.end()}, request.body});
    }
    const PathRule rule = RuleFor(request.path);
    Answer(request, rule, response);
    // All old values go before any new one is added, so two SetHeader() calls with the same name
    // send both values instead of the second erasing the first.
    for (const auto& header : rule.headers) response.headers.erase(header.first);
    for (const auto& [name, value] : rule.headers) response.headers.emplace(name, value);
}

// A redirect comes before any fault. The faults in the switch never look at the folder, so they
// also work for paths without a file; the wrong-size, truncated and slow answers need a real file
// and otherwise become a 404.
void CHistDataServer::Answer(const httplib::Request& request, const PathRule& rule,
                             httplib::Response& response) {
    if (!rule.redirect.empty()) return response.set_redirect(rule.redirect, 302);
    switch (rule.fault) {
        case Fault::NotFound:
            response.status = 404;
            return response.set_content("not found", "text/plain");
        case Fault::Unavailable:
            response.status = 503;
            return response.set_content("service unavailable", "text/plain");
        case Fault::ConnectionReset:
            // If no matching socket is found, as with an IPv6 connection, nothing is reset and the
            // client receives this 500.
            response.status = 500;
            return ResetConnection(request.local_port, request.remote_port);
        case Fault::EndlessBody:
        case Fault::HugeBody:
            return ServeEndlessly(request.path, rule.fault, response);
        default:
            break;
    }
    // Shared ownership, because the content providers run after Handle() has returned and still
    // need the bytes.
    auto body = std::make_shared<std::string>();
    if (!ReadServedFile(request.path, *body)) {
        response.status = 404;
        return response.set_content("not found", "text/plain");
    }
    if (rule.fault == Fault::WrongSize) body->push_back('x');
    if (rule.fault == Fault::TruncatedBody && !body->empty()) return ServeTruncated(body, response);
    // At least two bytes are needed to leave something for after the pause; shorter files are
    // answered normally.
    if (rule.fault == Fault::SlowBody && body->size() > 1) return ServeSlowly(body, response);
    response.set_content(*body, kContentType);
}

void CHistDataServer::ServeTruncated(std::shared_ptr<const std::string> body, httplib::Response& response) {
    response.set_content_provider(body->size(), kContentType,
                                  [body](size_t, size_t, httplib::DataSink& sink) {
                                      // A file of 1000 bytes is announced as 1000 and 500 go out;
                                      // a file of one byte sends headers only.
                                      sink.write(body->data(), body->size() / 2);
                                      return false;  // the server closes the connection here
                                  });
}

void CHistDataServer::ServeSlowly(std::shared_ptr<const std::string> body, httplib::Response& response) {
    response.set_content_provider(
        body->size(), kContentType, [this, body](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0) {
                // A quarter of the body, between 1 and 4096 bytes: 10000 bytes give 2500, 3 bytes
                // give 1, 100000 bytes give 4096.
                const size_t first = std::max<size_t>(1, std::min<size_t>(body->size() / 4, 4096));
                sink.write(body->data(), first);
                {
                    // Counted after the write, so a woken waiter knows the first part was handed
                    // over. The lock must be dropped before WaitForRelease(), which takes the same
                    // mutex.
                    std::lock_guard<std::mutex> guard(m_lock);
                    ++m_slowBodiesStarted;
                }
                m_changed.notify_all();
                if (!WaitForRelease()) return false;
                offset = first;
            }
            sink.write(body->data() + offset, body->size() - offset);
            return true;
        });
}

// The body ends only when the client stops taking it (or the server stops); what went out is noted then.
void CHistDataServer::ServeEndlessly(const std::string& path, Fault fault, httplib::Response& response) {
    // Shared by the provider and the release callback, which are separate lambdas that outlive
    // this call.
    auto sent = std::make_shared<int64_t>(0);
    const auto provider = [this, sent](size_t, httplib::DataSink& sink) {
        static const std::string piece(kStreamPieceBytes, '\0');
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_stopping) return false;
        }
        // A piece counts only once its write succeeds, so the noted total is a multiple of 65536:
        // three full pieces and a failed fourth give 196608.
        if (!sink.write(piece.data(), piece.size())) return false;
        *sent += static_cast<int64_t>(piece.size());
        return true;
    };
    const auto released = [this, path, sent](bool) { NoteStreamEnded(path, *sent); };
    // An announced length needs a provider with an extra length argument, hence the small adapter;
    // the chunked form takes the provider as it is.
    if (fault == Fault::HugeBody) {
        response.set_content_provider(
            kHugeBodyBytes, kContentType,
            [provider](size_t offset, size_t, httplib::DataSink& sink) { return provider(offset, sink); },
            released);
    } else {
        response.set_chunked_content_provider(kContentType, provider, released);
    }
}

void CHistDataServer::NoteStreamEnded(const std::string& path, int64_t bytes) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_streamedBodies.push_back(StreamedBody{path, bytes});
    }
    m_changed.notify_all();
}

bool CHistDataServer::WaitForRelease() {
    std::unique_lock<std::mutex> guard(m_lock);
    // Other events notify the same condition variable, so the predicate decides whether to go on.
    // Stopping wins over a release, and false makes the slow body end incomplete.
    m_changed.wait(guard, [this] { return m_released || m_stopping; });
    return !m_stopping;
}

}  // namespace histserver

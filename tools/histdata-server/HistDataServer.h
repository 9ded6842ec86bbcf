#pragma once
// A small history-data server for tests: serves the files of a folder in the server's layout
// (<root>/data_index, <root>/exright_index, <root>/files/<name>) at the same paths over HTTP/1.1, and
// can be told to misbehave per path.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace histserver {

enum class Fault {
    None,
    NotFound,         // 404 with a short body
    Unavailable,      // 503 with a short body
    ConnectionReset,  // the connection is reset before any answer
    TruncatedBody,  // the full Content-Length is announced, half the body is sent, then the connection closes
    WrongSize,      // a well-formed answer whose body has one byte more than the file
    SlowBody,       // a first part is sent, the rest only after ReleaseSlowBodies() (or never, until Stop)
    EndlessBody,    // 200, chunked, and the chunks never end: sent until the client closes (or Stop)
    HugeBody,       // 200 announcing a 4 GiB body, sent until the client closes (or Stop)
};

// One endless or huge body that has ended, and the bytes of it that went out.
struct StreamedBody {
    std::string path;
    int64_t bytes = 0;
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> headers;
    std::string body;
};

class CHistDataServer {
public:
    explicit CHistDataServer(std::string rootFolder);
    ~CHistDataServer();
    CHistDataServer(const CHistDataServer&) = delete;
    CHistDataServer& operator=(const CHistDataServer&) = delete;

    // port 0: an ephemeral port. Connections are accepted as soon as this returns true.
    bool Start(int port = 0, const std::string& host = "127.0.0.1");
    void Stop();
    int GetPort() const { return m_port; }
    // "http://<host>:<port>", no trailing "/".
    std::string GetBaseUrl() const;

    // path "" applies to every path without a fault of its own.
    void SetFault(const std::string& path, Fault fault);
    // Answers the path with 302 and this Location.
    void SetRedirect(const std::string& path, const std::string& location);
    // Adds a header to every answer of the path (replacing one of that name), with or without a fault.
    void SetHeader(const std::string& path, const std::string& name, const std::string& value);
    void ClearFaults();

    void ReleaseSlowBodies();
    // True once a slow body has sent its first part (waits up to timeout).
    bool WaitForSlowBodyStarted(std::chrono::milliseconds timeout);

    // True once count endless or huge bodies have ended (waits up to timeout).
    bool WaitForStreamedBodies(int count, std::chrono::milliseconds timeout);
    std::vector<StreamedBody> GetStreamedBodies() const;

    int GetRequestCount(const std::string& path) const;
    std::vector<RecordedRequest> GetRequests() const;

private:
    struct PathRule {
        Fault fault = Fault::None;
        std::string redirect;
        std::vector<std::pair<std::string, std::string>> headers;
    };

    void Handle(const httplib::Request& request, httplib::Response& response);
    void Answer(const httplib::Request& request, const PathRule& rule, httplib::Response& response);
    PathRule RuleFor(const std::string& path) const;
    bool ReadServedFile(const std::string& path, std::string& bytes) const;
    void ServeSlowly(std::shared_ptr<const std::string> body, httplib::Response& response);
    void ServeTruncated(std::shared_ptr<const std::string> body, httplib::Response& response);
    void ServeEndlessly(const std::string& path, Fault fault, httplib::Response& response);
    void NoteStreamEnded(const std::string& path, int64_t bytes);
    bool WaitForRelease();

    std::string m_root;
    std::string m_host;
    int m_port = 0;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<std::string, PathRule> m_rules;
    std::vector<RecordedRequest> m_requests;
    bool m_released = false;
    bool m_stopping = false;
    int m_slowBodiesStarted = 0;
    std::vector<StreamedBody> m_streamedBodies;
};

}  // namespace histserver

#pragma once
// A minimal single-threaded poll() server that answers every line like the plug-in answers a number
// outside its ranges: parse, read "Protocol", write the 403 reply with the same codec and JSON writer.
// Without parsing it sends one fixed reply per line instead (the transport's limit).
#include <string>
#include <vector>

class FloorServer {
public:
    enum class Mode { Parse, NoParse };

    FloorServer(int listener, Mode mode);
    // Serves until the process is ended.
    [[noreturn]] void Run();

private:
    struct Client {
        int fd;
        std::string in;
        std::string out;
    };
    void Accept();
    bool Read(Client& client);  // false when the client is gone
    bool Flush(Client& client);
    void AnswerLines(Client& client);
    void Answer(const char* line, std::size_t length, std::string& out);

    const int m_listener;
    const Mode m_mode;
    std::string m_fixedReply;
    std::string m_reply;
    std::vector<Client> m_clients;
};

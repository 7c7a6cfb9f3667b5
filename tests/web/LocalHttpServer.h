// A small HTTP server on 127.0.0.1 for the web client's tests: records each request and
// answers it, or holds the connection open without answering (a hung transfer).
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestWeb
{
struct ReceivedRequest
{
    std::string method;
    std::string path;
    std::string userAgent;
    std::string contentType;
    std::string body;
};

class LocalHttpServer
{
public:
    enum class Mode
    {
        Answer, // 200 with the text "ok"
        Hang,   // reads the request and never answers
    };

    // Listens on 127.0.0.1 at a free port. With a certificate and key (PEM files) it speaks
    // TLS.
    explicit LocalHttpServer(Mode mode = Mode::Answer, const std::string& certFile = {},
                             const std::string& keyFile = {});
    ~LocalHttpServer();

    int GetPort() const { return m_port; }
    std::string Url(const std::string& path = "/write", const char* host = "127.0.0.1") const;
    std::vector<ReceivedRequest> GetRequests() const;
    // Connections accepted so far.
    int GetConnectionCount() const { return m_connections.load(); }

private:
    void Serve();
    void HandleConnection(int fd);

    Mode m_mode;
    int m_listen = -1;
    int m_port = 0;
    void* m_tls = nullptr; // SSL_CTX
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::vector<ReceivedRequest> m_requests;
    std::vector<int> m_held;
    std::thread m_thread;
};

// A port on 127.0.0.1 that nothing listens on.
int FindClosedPort();

// A self-signed certificate for the address 127.0.0.1 (and no host name), written as PEM.
bool WriteSelfSignedCertificate(const std::string& certFile, const std::string& keyFile);

// A local HTTPS server with a certificate of its own (in `folder`), and the web client that
// trusts it installed: the only kind of endpoint usage metrics take.
struct HttpsEndpoint
{
    explicit HttpsEndpoint(const std::string& folder);
    // "https://127.0.0.1:<port>/write"
    std::string Url() const;

    std::string certificate, key;
    bool made = false; // the certificate was written
    LocalHttpServer server;
};
} // namespace TestWeb

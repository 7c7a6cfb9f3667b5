// The test server: one thread, blocking sockets with a poll so it can stop promptly.
#include "LocalHttpServer.h"

#include "web/CurlHttpClient.h"
#include "web/HttpClient.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace TestWeb
{
namespace
{
// Runs an HTTP or HTTPS server on the loopback address so that tests can post real requests and
// look at what arrived. The constructor opens the listening socket and starts one thread, which
// accepts connections and handles them one after another. A request whose header block arrived is
// appended under the mutex, and GetRequests hands the test a copy. The destructor stops and joins
// the thread before it closes the sockets and the TLS context, which the thread uses without a
// lock. The functions at the end write a throwaway certificate and build an HTTPS endpoint on it.
int Listen(int* port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed address asks for port 0, so the system picks a free one; getsockname then reads
    // back which it was.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// Looks only behind a line break, so the request line is skipped and a name inside another
// header's value does not match. Case is ignored, and a missing header gives an empty string.
std::string HeaderValue(const std::string& head, const char* name)
{
    size_t at = 0;
    const size_t n = std::strlen(name);
    while ((at = head.find("\r\n", at)) != std::string::npos)
    {
        at += 2;
        if (head.size() >= at + n + 1 && strncasecmp(head.c_str() + at, name, n) == 0 &&
            head[at + n] == ':')
        {
            size_t start = at + n + 1;
            while (start < head.size() && head[start] == ' ')
                ++start;
            // If no line break follows, npos minus start is still larger than the rest, and substr
            // stops at the end of the text.
            return head.substr(start, head.find("\r\n", start) - start);
        }
    }
    return {};
}
} // namespace

LocalHttpServer::LocalHttpServer(Mode mode, const std::string& certFile, const std::string& keyFile)
    : m_mode(mode)
{
    // m_tls stays null unless both files load; Url and HandleConnection choose between TLS and
    // plain HTTP by it.
    if (!certFile.empty())
    {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        if (context &&
            SSL_CTX_use_certificate_file(context, certFile.c_str(), SSL_FILETYPE_PEM) == 1 &&
            SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) == 1)
            m_tls = context;
        else if (context)
            SSL_CTX_free(context);
    }
    // The thread starts last because it reads m_listen and m_tls without a lock.
    m_listen = Listen(&m_port);
    if (m_listen >= 0)
        m_thread = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer()
{
    // An idle thread sees the flag after at most one 20 ms poll; one waiting for a silent client
    // sees it only when the 2-second read timeout ends.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        close(m_listen);
    for (int fd : m_held)
        close(fd);
    if (m_tls)
        SSL_CTX_free(static_cast<SSL_CTX*>(m_tls));
}

std::string LocalHttpServer::Url(const std::string& path, const char* host) const
{
    return std::string(m_tls ? "https://" : "http://") + host + ":" + std::to_string(m_port) + path;
}

std::vector<ReceivedRequest> LocalHttpServer::GetRequests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void LocalHttpServer::Serve()
{
    // A client that hangs up early must not end the test process: a write to its socket
    // then fails with EPIPE on this thread instead of raising SIGPIPE.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!m_stop)
    {
        pollfd p{m_listen, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0)
            continue;
        const int fd = accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        // Counted before the TLS handshake, so a count of 0 means that no client even connected.
        ++m_connections;
        HandleConnection(fd);
    }
}

void LocalHttpServer::HandleConnection(int fd)
{
    timeval timeout{2, 0};
    // Bounds the blocking reads inside SSL_accept and SSL_read, which the poll in receive does not
    // cover.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    SSL* ssl = nullptr;
    if (m_tls)
    {
        ssl = SSL_new(static_cast<SSL_CTX*>(m_tls));
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) != 1)
        {
            SSL_free(ssl);
            close(fd);
            return;
        }
    }
    auto receive = [&](char* buffer, int size) -> int
    {
        if (ssl)
            return SSL_read(ssl, buffer, size);
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0)
            return -1;
        return static_cast<int>(recv(fd, buffer, static_cast<size_t>(size), 0));
    };
    std::string data;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    size_t wanted = 0;
    while (true)
    {
        // With the blank line found at 100 and a Content-Length of 25, wanted is 100 + 4 + 25 =
        // 129 bytes. Without that header strtoul yields 0, and the request ends with its head.
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos)
            wanted = headEnd + 4 +
                     std::strtoul(HeaderValue(data, "Content-Length").c_str(), nullptr, 10);
        if (headEnd != std::string::npos && data.size() >= wanted)
            break;
        const int got = receive(buffer, sizeof buffer);
        if (got <= 0)
            break;
        data.append(buffer, static_cast<size_t>(got));
    }
    if (headEnd != std::string::npos)
    {
        ReceivedRequest request;
        // Keeps the line break of the last header. In "POST /write HTTP/1.1" the spaces are at 4
        // and 11, so the path is 11 - 4 - 1 = 6 characters long.
        const std::string head = data.substr(0, headEnd + 2);
        const size_t space = head.find(' ');
        request.method = head.substr(0, space);
        request.path = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
        request.userAgent = HeaderValue(head, "User-Agent");
        request.contentType = HeaderValue(head, "Content-Type");
        request.body = data.substr(headEnd + 4);
        // Recorded before the answer is sent, so a client that has its answer finds its request in
        // GetRequests.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
    }
    if (m_mode == Mode::Hang && !ssl)
    {
        m_held.push_back(fd); // closed when the server stops
        return;
    }
    const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    if (ssl)
    {
        SSL_write(ssl, answer, sizeof answer - 1);
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    else
        send(fd, answer, sizeof answer - 1, MSG_NOSIGNAL);
    close(fd);
}

// Lets the system choose a free port and releases it at once. Returns 0 if the socket could not be
// set up.
int FindClosedPort()
{
    int port = 0;
    const int fd = Listen(&port);
    if (fd >= 0)
        close(fd);
    return port;
}

bool WriteSelfSignedCertificate(const std::string& certFile, const std::string& keyFile)
{
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok)
    {
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour ago until a day from now, which leaves room for small clock
        // differences.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("Vrik2 test"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
        // The client connects to an IP address, so the certificate must name it as an IP entry;
        // CA:TRUE lets the same file serve as the client's trust root.
        for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                  std::pair{NID_basic_constraints, "critical,CA:TRUE"}})
        {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
            ok = ok && extension && X509_add_ext(cert, extension, -1) == 1;
            // X509_add_ext stores a copy, so this one is freed whether or not it was added.
            X509_EXTENSION_free(extension);
        }
        ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (ok)
    {
        FILE* c = std::fopen(certFile.c_str(), "wb");
        FILE* k = std::fopen(keyFile.c_str(), "wb");
        ok = c && k && PEM_write_X509(c, cert) == 1 &&
             PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        if (c)
            std::fclose(c);
        if (k)
            std::fclose(k);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}
// Members are initialised in the order they are declared: the files must be written before the
// server's constructor loads them.
HttpsEndpoint::HttpsEndpoint(const std::string& folder)
    : certificate(folder + "cert.pem"), key(folder + "key.pem"),
      made(WriteSelfSignedCertificate(certificate, key)),
      server(LocalHttpServer::Mode::Answer, certificate, key)
{
    BrevWeb::CurlHttpClient::Options options;
    options.caFile = certificate;
    InstallWebClient(std::make_unique<BrevWeb::CurlHttpClient>(options));
}

std::string HttpsEndpoint::Url() const
{
    return "https://127.0.0.1:" + std::to_string(server.GetPort()) + "/write";
}
} // namespace TestWeb

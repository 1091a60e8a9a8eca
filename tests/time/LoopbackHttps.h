#pragma once
// Loopback HTTPS servers standing in for the time server and the web site. A throw-away certificate
// authority (made once per test program) signs a certificate for 127.0.0.1 and localhost and one for
// another host; its PEM file is what the client is told to trust ("time.ca_file").
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace numerge::time::testing {

class TestAuthority {
public:
    static TestAuthority& Get();
    ~TestAuthority();

    const std::string& CaFile() const { return m_caFile; }
    X509* LoopbackCert() const { return m_loopbackCert; }      // SAN 127.0.0.1, localhost
    X509* OtherHostCert() const { return m_otherHostCert; }    // SAN time.example.invalid only
    X509* SelfSignedCert() const { return m_selfSignedCert; }  // SAN 127.0.0.1, not from the CA
    EVP_PKEY* ServerKey() const { return m_serverKey; }

private:
    TestAuthority();
    EVP_PKEY* m_caKey = nullptr;
    EVP_PKEY* m_serverKey = nullptr;
    X509* m_caCert = nullptr;
    X509* m_loopbackCert = nullptr;
    X509* m_otherHostCert = nullptr;
    X509* m_selfSignedCert = nullptr;
    std::string m_caFile;
};

struct SeenRequest {
    std::string method;
    std::string path;
    std::string body;
};

// An HTTPS server on 127.0.0.1 at a free port, serving on its own thread until destroyed.
class LoopbackServer {
public:
    explicit LoopbackServer(X509* cert = TestAuthority::Get().LoopbackCert());
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Handlers are set before Start().
    httplib::Server& Http() { return *m_server; }
    void Start();
    int Port() const { return m_port; }
    std::string HostSetting() const { return "127.0.0.1:" + std::to_string(m_port); }

    // Every request seen so far (handlers call Record).
    void Record(const httplib::Request& req);
    std::vector<SeenRequest> Seen() const;

    // Holds a handler until Release() or the server goes (at most a few seconds).
    void Hold();
    void Release() { m_released = true; }

private:
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = -1;
    mutable std::mutex m_mutex;
    std::vector<SeenRequest> m_seen;
    std::atomic<bool> m_released{false};
};

// A loopback port on which nothing listens: a connection is refused at once.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    int Port() const { return m_port; }
    std::string HostSetting() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    int m_socket = -1;
    int m_port = 0;
};

}  // namespace numerge::time::testing

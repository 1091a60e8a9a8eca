/*
 * Builds certificates and runs small HTTPS servers, so a client can be tested over real TLS
 * without leaving the machine. The authority is made on first use and writes its own certificate
 * to a temporary file for clients to trust. A server takes one of the certificates with the shared
 * server key, is given its handlers, and on Start binds a port and serves from its own thread.
 * Handlers run beside the test, so the recorded requests sit behind a mutex and the release flag
 * is atomic.
 */
#include "LoopbackHttps.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace numerge::time::testing {

namespace {

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

// The caller owns the key. EVP_PKEY_Q_keygen needs OpenSSL 3.
EVP_PKEY* NewKey() {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    Check(key != nullptr, "key generation");
    return key;
}

void AddExtension(X509* cert, X509V3_CTX* ctx, int nid, const char* value) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, ctx, nid, value);
    Check(ext != nullptr, "extension");
    // X509_add_ext stores a copy, so the extension is still ours to free; -1 appends it after the
    // others.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for `key`, signed by the issuer (or by itself when there is none).
X509* NewCert(EVP_PKEY* key, const char* commonName, const char* altNames, X509* issuer, EVP_PKEY* issuerKey,
              bool ca) {
    // Gives each certificate its own serial number, as certificates of one issuer must not share
    // one.
    static long serial = 1;
    X509* cert = X509_new();
    Check(cert != nullptr, "allocation");
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
    // Valid from an hour ago until seven days ahead, both counted in seconds from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Extension values are worked out from these two certificates; without an issuer the
    // certificate stands in both places.
    X509V3_set_ctx(&ctx, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
    AddExtension(cert, &ctx, NID_basic_constraints, ca ? "critical,CA:TRUE" : "critical,CA:FALSE");
    AddExtension(cert, &ctx, NID_key_usage,
                 ca ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature");
    // "hash" digests the subject's public key, so the key must already be set.
    AddExtension(cert, &ctx, NID_subject_key_identifier, "hash");
    if (!ca) AddExtension(cert, &ctx, NID_ext_key_usage, "serverAuth");
    if (altNames) AddExtension(cert, &ctx, NID_subject_alt_name, altNames);
    // Signing comes last because the signature covers all fields and extensions. X509_sign returns
    // the signature's size, or 0 on failure.
    Check(X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signature");
    return cert;
}

}  // namespace

TestAuthority& TestAuthority::Get() {
    static TestAuthority authority;
    return authority;
}

TestAuthority::TestAuthority() {
    m_caKey = NewKey();
    m_serverKey = NewKey();
    // Made first, since the next two certificates take its name as issuer and its key for signing.
    m_caCert = NewCert(m_caKey, "Numerge test authority", nullptr, nullptr, nullptr, true);
    m_loopbackCert =
        NewCert(m_serverKey, "127.0.0.1", "IP:127.0.0.1,DNS:localhost", m_caCert, m_caKey, false);
    // All three server certificates use the same key, so each works with ServerKey(). This one
    // chains to the authority and fails only on the host name; the self-signed one has the right
    // names and fails only on trust.
    m_otherHostCert =
        NewCert(m_serverKey, "time.example.invalid", "DNS:time.example.invalid", m_caCert, m_caKey, false);
    m_selfSignedCert =
        NewCert(m_serverKey, "127.0.0.1", "IP:127.0.0.1,DNS:localhost", nullptr, nullptr, false);

    // mkstemp replaces the X's in place, so each running test program gets a file of its own.
    std::string path = (std::filesystem::temp_directory_path() / "numerge-test-ca-XXXXXX").string();
    const int fd = mkstemp(path.data());
    Check(fd >= 0, "temporary file");
    FILE* file = fdopen(fd, "w");
    Check(file != nullptr, "temporary file");
    const bool written = PEM_write_X509(file, m_caCert) == 1;
    // Closes the descriptor too, and comes before the check so that a failed write does not leak
    // it.
    std::fclose(file);
    Check(written, "writing the authority");
    m_caFile = path;
}

TestAuthority::~TestAuthority() {
    std::error_code ignored;
    // The overload with an error code does not throw on a failed removal, which a destructor must
    // not do.
    std::filesystem::remove(m_caFile, ignored);
    X509_free(m_selfSignedCert);
    X509_free(m_otherHostCert);
    X509_free(m_loopbackCert);
    X509_free(m_caCert);
    EVP_PKEY_free(m_serverKey);
    EVP_PKEY_free(m_caKey);
}

LoopbackServer::LoopbackServer(X509* cert)
    : m_server(std::make_unique<httplib::SSLServer>(cert, TestAuthority::Get().ServerKey())) {
    if (!m_server->is_valid()) throw std::runtime_error("test server: TLS setup failed");
    // One request per connection, so no idle connection keeps a worker waiting.
    m_server->set_keep_alive_max_count(1);
}

void LoopbackServer::Start() {
    // Bound and listening once this returns: connections wait in the backlog until the thread serves.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0) throw std::runtime_error("test server: no loopback port");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
}

LoopbackServer::~LoopbackServer() {
    // Release comes first: a handler still in Hold would keep the serving thread, and so the join,
    // waiting until its limit.
    Release();
    m_server->stop();
    if (m_thread.joinable()) m_thread.join();
}

void LoopbackServer::Record(const httplib::Request& req) {
    std::lock_guard lock(m_mutex);
    m_seen.push_back({req.method, req.path, req.body});
}

std::vector<SeenRequest> LoopbackServer::Seen() const {
    std::lock_guard lock(m_mutex);
    return m_seen;
}

// Polls every 5 ms and gives up after 5 s, so a forgotten Release cannot hang the tests. The flag
// is never reset: after one Release, later calls return at once.
void LoopbackServer::Hold() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!m_released && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

RefusingPort::RefusingPort() {
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_socket < 0) throw std::runtime_error("refusing port: no socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, which getsockname then reads back.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(m_socket);
        // The destructor does not run when the constructor throws, so the socket had to be closed
        // by hand.
        throw std::runtime_error("refusing port: bind failed");
    }
    m_port = ntohs(addr.sin_port);  // bound, never listening: connections are refused
}

RefusingPort::~RefusingPort() {
    ::close(m_socket);
}

}  // namespace numerge::time::testing

#pragma once
// The small HTTPS client of the server-time helpers, over libcurl. Only https is spoken, always with
// the peer's certificate and host name verified; redirects are not followed; every transfer is bounded
// by a timeout and a body limit, so a silent or endless server cannot hold anything up for long.
//
// Settings (platform Config):
//   "time.server_host", "time.web_host"  host or host:port of the time server and of the web site
//                                         (empty: not configured, nothing is sent)
//   "time.ca_file"                        PEM file of the certificate authorities to trust in place
//                                         of the system's (a private time server)
//   "time.timeout_ms"                     limit of one transfer, connecting included (default 10000)
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace numerge::time {

struct HttpResponse {
    bool received = false;  // a response arrived (whatever its status)
    long status = 0;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string error;  // why nothing arrived

    bool IsSuccess() const { return received && status >= 200 && status < 300; }
    // First header of that name, compared without regard to case.
    std::optional<std::string> Header(std::string_view name) const;
};

enum class HttpMethod { Post, Head };

// One transfer that never blocks its caller: Poll() moves it on as far as it can without waiting and
// says whether it has finished. Destroying an unfinished request aborts it.
class HttpRequest {
public:
    HttpRequest(HttpMethod method, const std::string& url);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    bool Poll();
    // Blocks until the transfer has finished (bounded by the timeout).
    void Wait();
    bool Finished() const;
    const HttpResponse& Response() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

class HttpClient {
public:
    // Blocking; never throws. A refused address, a network or certificate failure and a timeout come
    // back with received false.
    static HttpResponse Send(HttpMethod method, const std::string& url);

    // https with a host, nothing else (no credentials in the address).
    static bool IsAllowedUrl(const std::string& url);

    // https://<host>[:port]<path> from the host setting `hostKey` ("host" or "host:port"; without a
    // port `defaultPort` is used, 0 meaning the scheme's own). Nothing when the setting is empty, or
    // when it is not a plain host (the refusal is logged as a warning).
    static std::optional<std::string> ServiceUrl(const std::string& hostKey, int defaultPort,
                                                 const std::string& path);

    static long TimeoutMs();

    static constexpr long kDefaultTimeoutMs = 10000;
    static constexpr long kMaxConnectTimeoutMs = 5000;
    static constexpr size_t kMaxBodyBytes = 64 * 1024;
};

}  // namespace numerge::time

#pragma once
// The small HTTP client of the server-time helpers, over libcurl. Production addresses are HTTPS with
// certificate and host verification; plain HTTP is accepted only for a loopback address (test
// servers). Requests are blocking: callers that must not stall a frame run them on a worker thread.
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

class HttpClient {
public:
    enum class Method { Post, Head };

    // Never throws; a refused address, a network failure or a timeout comes back with received false.
    static HttpResponse Send(Method method, const std::string& url);

    // https to any host, http only to 127.0.0.1, localhost or [::1].
    static bool IsAllowedUrl(const std::string& url);

    // The address of a service from the settings: `urlKey` (a full address, for test servers) when set,
    // otherwise https://<`hostKey`>[:port]<path>. Nothing when neither is configured or the value is
    // refused (a refusal is logged as a warning).
    static std::optional<std::string> ServiceUrl(const std::string& urlKey, const std::string& hostKey,
                                                 int port, const std::string& path);

    static constexpr long kConnectTimeoutMs = 5000;
    static constexpr long kTotalTimeoutMs = 10000;
    static constexpr size_t kMaxBodyBytes = 64 * 1024;
};

}  // namespace numerge::time

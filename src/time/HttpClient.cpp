#include "time/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

#include "platform/Config.h"
#include "platform/Log.h"

namespace numerge::time {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

struct UrlParts {
    std::string scheme;
    std::string host;
};

std::optional<UrlParts> ParseUrl(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    UrlParts parts;
    for (auto [part, out] :
         {std::pair{CURLUPART_SCHEME, &parts.scheme}, std::pair{CURLUPART_HOST, &parts.host}}) {
        char* text = nullptr;
        if (curl_url_get(handle.get(), part, &text, 0) != CURLUE_OK || !text) return std::nullopt;
        *out = text;
        curl_free(text);
    }
    char* user = nullptr;
    const bool hasUser = curl_url_get(handle.get(), CURLUPART_USER, &user, 0) == CURLUE_OK;
    curl_free(user);
    if (hasUser) return std::nullopt;  // no credentials in addresses
    return parts;
}

bool IsLoopbackHost(const std::string& host) {
    return host == "127.0.0.1" || EqualsNoCase(host, "localhost") || host == "[::1]";
}

bool IsPlainHostName(const std::string& host) {
    return !host.empty() && host.size() <= 253 && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
    });
}

struct Transfer {
    HttpResponse* response;
    bool tooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->response->body.size() + bytes > HttpClient::kMaxBodyBytes) {
        transfer->tooLarge = true;
        return 0;  // aborts the transfer
    }
    transfer->response->body.append(data, bytes);
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    const std::string_view line(data, bytes);
    const auto colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0 && transfer->response->headers.size() < 200) {
        transfer->response->headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    return bytes;
}

}  // namespace

std::optional<std::string> HttpResponse::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (EqualsNoCase(key, name)) return value;
    return std::nullopt;
}

bool HttpClient::IsAllowedUrl(const std::string& url) {
    GlobalInit();
    const auto parts = ParseUrl(url);
    if (!parts) return false;
    if (EqualsNoCase(parts->scheme, "https")) return true;
    return EqualsNoCase(parts->scheme, "http") && IsLoopbackHost(parts->host);
}

std::optional<std::string> HttpClient::ServiceUrl(const std::string& urlKey, const std::string& hostKey,
                                                  int port, const std::string& path) {
    using platform::Config;
    const std::string url = Config::GetString(urlKey, "");
    if (!url.empty()) {
        if (IsAllowedUrl(url)) return url;
        platform::Log::Warning("setting " + urlKey +
                               " is refused: only https, or http to a loopback address");
        return std::nullopt;
    }
    const std::string host = Config::GetString(hostKey, "");
    if (host.empty()) return std::nullopt;
    if (!IsPlainHostName(host)) {
        platform::Log::Warning("setting " + hostKey + " is refused: not a plain host name");
        return std::nullopt;
    }
    std::string full = "https://" + host;
    if (port > 0) full += ":" + std::to_string(port);
    return full + path;
}

HttpResponse HttpClient::Send(Method method, const std::string& url) {
    HttpResponse response;
    if (!IsAllowedUrl(url)) {
        response.error = "address refused";
        return response;
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        response.error = "no transfer handle";
        return response;
    }
    Transfer transfer{&response};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");  // http itself is limited to loopback above
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, kTotalTimeoutMs);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    if (method == Method::Head) {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, 0L);
    }
    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK) {
        response.error = transfer.tooLarge ? "response too large" : curl_easy_strerror(code);
        response.body.clear();
        response.headers.clear();
        return response;
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    response.received = true;
    return response;
}

}  // namespace numerge::time

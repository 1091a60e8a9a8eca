/*
 * Runs single HTTPS requests, HEAD or an empty POST, and builds their addresses from settings. On
 * the desktop, a request starts in its constructor and moves on with each Poll, while Wait and
 * HttpClient::Send block until it has finished. Curl hands headers and body to two callbacks that
 * fill the response, and Finish or Fail then sets the outcome. Failures are reported in the
 * response's error text, not thrown. The web build keeps the same interface but sends nothing.
 */
#include "time/HttpClient.h"

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif

#include <algorithm>
#include <cctype>
#include <charconv>
#include <mutex>

#include "platform/services/Config.h"
#include "platform/services/Log.h"

namespace numerge::time {

namespace {

#ifndef __EMSCRIPTEN__
// curl's global setup must run once before other curl calls; call_once also makes threads arriving
// together wait for it.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
#endif

// The sizes are compared first because std::equal reads as many characters from b as a has.
// tolower needs the unsigned char cast, as negative values are undefined for it.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

#ifndef __EMSCRIPTEN__
std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}
#endif

bool IsHostNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
}

// "name", "1.2.3.4" or "[v6]", each optionally followed by ":port" (1..65535).
bool SplitHost(const std::string& text, std::string& host, int& port) {
    // 0 stands for "no port given"; ServiceUrl then puts in its default.
    port = 0;
    std::string_view rest(text);
    std::string_view name;
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        // The shortest accepted form is "[::]", with the bracket at index 3. The brackets stay in
        // the name because a URL needs them around a v6 address.
        if (close == std::string_view::npos || close < 3) return false;
        name = rest.substr(0, close + 1);
        if (!std::all_of(name.begin() + 1, name.end() - 1, [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
            })) {
            return false;
        }
        rest.remove_prefix(close + 1);
    } else {
        const auto colon = rest.find(':');
        name = rest.substr(0, colon);
        // The allowed characters leave out '/', '@', '?' and '#', so a setting cannot bring a path
        // or a user name into the address.
        if (name.empty() || name.size() > 253 || name.front() == '.' || name.front() == '-' ||
            !std::all_of(name.begin(), name.end(), IsHostNameChar)) {
            return false;
        }
        rest.remove_prefix(name.size());
    }
    if (!rest.empty()) {
        // Two to six characters, counting the colon, means one to five digits.
        if (rest.front() != ':' || rest.size() < 2 || rest.size() > 6) return false;
        rest.remove_prefix(1);
        const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), port);
        // The whole rest must be read: "80x" stops at the x and is refused. The range test also
        // catches "-1" and "99999".
        if (ec != std::errc{} || ptr != rest.data() + rest.size() || port < 1 || port > 65535) return false;
    }
    host = std::string(name);
    return true;
}

#ifndef __EMSCRIPTEN__
// Tested before appending, so the body does not grow past the limit. Returning fewer bytes than
// were offered makes curl end the transfer with an error, and Finish keeps the reason set here.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* response = static_cast<HttpResponse*>(user);
    const size_t bytes = size * count;
    if (response->body.size() + bytes > HttpClient::kMaxBodyBytes) {
        response->error = "response too large";
        return 0;  // aborts the transfer
    }
    response->body.append(data, bytes);
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* response = static_cast<HttpResponse*>(user);
    const size_t bytes = size * count;
    const std::string_view line(data, bytes);
    if (line.starts_with("HTTP/")) response->headers.clear();  // a new response (after a 100 Continue)
    const auto colon = line.find(':');
    // Split at the first colon, so a value such as "10:20:30" stays whole. Status lines and the
    // empty closing line have none and are skipped. Past 200 headers the rest are dropped, but the
    // transfer goes on.
    if (colon != std::string_view::npos && colon > 0 && response->headers.size() < 200) {
        response->headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    return bytes;
}

#endif

}  // namespace

// Header names ignore case; if a name occurs twice, the first one wins.
std::optional<std::string> HttpResponse::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (EqualsNoCase(key, name)) return value;
    return std::nullopt;
}

// ---------------------------------------------------------------- one transfer

#ifndef __EMSCRIPTEN__
struct HttpRequest::Impl {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    // True once the easy handle is in the multi handle; the destructor takes it out only then.
    bool added = false;
    bool finished = false;
    HttpResponse response;

    // CURLE_OK means that an answer arrived whole, not that the server agreed: a 404 counts as
    // received too, so callers must look at the status.
    void Finish(CURLcode code) {
        finished = true;
        if (code == CURLE_OK) {
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
            response.received = true;
            response.error.clear();
            return;
        }
        // A reason already set by OnBody says more than curl's general write error, so it is kept.
        // The partial body and headers are dropped.
        if (response.error.empty()) response.error = curl_easy_strerror(code);
        response.body.clear();
        response.headers.clear();
    }

    void Fail(const std::string& why) {
        finished = true;
        response.error = why;
    }

    // Reads the queue until it is empty; the result of a transfer is reported there, not by
    // curl_multi_perform.
    void Collect() {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) Finish(msg->data.result);
        }
    }
};

HttpRequest::HttpRequest(HttpMethod method, const std::string& url) : m(std::make_unique<Impl>()) {
    GlobalInit();
    // Refused before any handle exists. The request is then already finished, so Poll and Wait
    // return at once.
    if (!HttpClient::IsAllowedUrl(url)) {
        m->Fail("address refused");
        return;
    }
    m->multi = curl_multi_init();
    m->easy = curl_easy_init();
    if (!m->multi || !m->easy) {
        m->Fail("no transfer handle");
        return;
    }
    CURL* h = m->easy;
    const long timeout = HttpClient::TimeoutMs();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    // A redirect comes back as an ordinary response with its 3xx status; the new address has not
    // passed IsAllowedUrl.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Connecting counts towards the whole timeout as well, so a short total also shortens this
    // part.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeout, HttpClient::kMaxConnectTimeoutMs));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeout);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
    // curl writes through this pointer during later Poll calls. The response lives in the
    // heap-allocated Impl, so its address holds until the request is destroyed.
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &m->response);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &m->response);
    const std::string caFile = platform::Config::GetString("time.ca_file", "");
    if (!caFile.empty()) {
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.c_str());
        // Clears the built-in certificate directory, so that the configured file takes its place
        // instead of adding to it.
        curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    }
    if (method == HttpMethod::Head) {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, "");
        // An explicit length of 0 sends an empty body.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, 0L);
    }
    if (curl_multi_add_handle(m->multi, h) != CURLM_OK) {
        m->Fail("transfer not started");
        return;
    }
    m->added = true;
}

// The order matters to curl: detach the easy handle, free it, then free the multi handle. A
// request that failed early may lack some of these.
HttpRequest::~HttpRequest() {
    if (m->added) curl_multi_remove_handle(m->multi, m->easy);
    if (m->easy) curl_easy_cleanup(m->easy);
    if (m->multi) curl_multi_cleanup(m->multi);
}

// Does what can be done without waiting and returns, so it can be called every frame. True means
// finished, whether well or badly.
bool HttpRequest::Poll() {
    if (m->finished) return true;
    int running = 0;
    if (curl_multi_perform(m->multi, &running) != CURLM_OK) {
        m->Fail("transfer failed");
        return true;
    }
    m->Collect();
    // With no transfer running and no result in the queue, Wait would otherwise loop forever.
    if (!m->finished && running == 0) m->Fail("transfer ended without a result");
    return m->finished;
}

void HttpRequest::Wait() {
    while (!Poll()) {
        // Sleeps until the connection has something to do, at most 100 ms, instead of spinning on
        // Poll.
        if (curl_multi_poll(m->multi, nullptr, 0, 100, nullptr) != CURLM_OK) {
            m->Fail("transfer failed");
            return;
        }
    }
}

#else
// The web game talks to no time server: the browser would need the servers' cross-origin consent,
// and the time helpers work without one. Every request ends at once, with nothing received.
struct HttpRequest::Impl {
    HttpResponse response;
};

HttpRequest::HttpRequest(HttpMethod, const std::string& url) : m(std::make_unique<Impl>()) {
    m->response.error = HttpClient::IsAllowedUrl(url) ? "not received" : "address refused";
}

HttpRequest::~HttpRequest() = default;

bool HttpRequest::Poll() {
    return true;
}

void HttpRequest::Wait() {}
#endif

bool HttpRequest::Finished() const {
#ifndef __EMSCRIPTEN__
    return m->finished;
#else
    return true;
#endif
}

// The reference lives as long as the request; before the request has finished, the content may be
// partial.
const HttpResponse& HttpRequest::Response() const {
    return m->response;
}

// ---------------------------------------------------------------- client

bool HttpClient::IsAllowedUrl(const std::string& url) {
#ifdef __EMSCRIPTEN__
    // Nothing is sent from the web game; an address is still judged as the desktop judges it:
    // https with a host and no credentials.
    constexpr std::string_view kScheme = "https://";
    if (url.size() <= kScheme.size() ||
        !EqualsNoCase(std::string_view(url).substr(0, kScheme.size()), kScheme))
        return false;
    const std::string_view rest = std::string_view(url).substr(kScheme.size());
    // The authority ends at the first '/', '?' or '#', so an '@' in the path does not count as a
    // user name.
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    return !authority.empty() && authority.find('@') == std::string_view::npos;
#else
    GlobalInit();
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
    // With no flags set, curl does not guess a scheme, so an address without one is refused.
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
    char* scheme = nullptr;
    const bool https = curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme &&
                       EqualsNoCase(scheme, "https");
    // curl allocates the returned text, so curl_free must release it; null is accepted.
    curl_free(scheme);
    char* user = nullptr;
    const bool hasUser = curl_url_get(handle.get(), CURLUPART_USER, &user, 0) == CURLUE_OK;
    curl_free(user);
    return https && !hasUser;
#endif
}

std::optional<std::string> HttpClient::ServiceUrl(const std::string& hostKey, int defaultPort,
                                                  const std::string& path) {
    const std::string setting = platform::Config::GetString(hostKey, "");
    if (setting.empty()) return std::nullopt;
    std::string host;
    int port = 0;
    if (!SplitHost(setting, host, port)) {
        platform::Log::Warning("setting " + hostKey + " is refused: not a host or host:port");
        return std::nullopt;
    }
    if (port == 0) port = defaultPort;
    std::string url = "https://";
    url.append(host);
    // A default of 0 leaves the port out, and https then uses its own.
    if (port > 0) url.append(":").append(std::to_string(port));
    url.append(path);
    return url;
}

long HttpClient::TimeoutMs() {
    const int value = platform::Config::GetInt("time.timeout_ms", static_cast<int>(kDefaultTimeoutMs));
    // curl takes 0 as "no time limit", so zero and negative settings fall back to the default.
    return value > 0 ? value : kDefaultTimeoutMs;
}

// Blocks the calling thread for up to the timeout. The response is returned as a copy, because the
// request ends with this call.
HttpResponse HttpClient::Send(HttpMethod method, const std::string& url) {
    HttpRequest request(method, url);
    request.Wait();
    return request.Response();
}

}  // namespace numerge::time

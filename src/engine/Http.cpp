#include "Http.h"

#include <curl/curl.h>

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <future>
#include <iostream>
#include <type_traits>

#include "HttpUrl.h"
#include "Utf8.h"

namespace eng {

namespace {
// The part of libcurl the game uses, from the library opened at the first request.
struct Curl {
    void* lib;
    CURLcode (*global_init)(long);
    void (*global_cleanup)();
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM*);
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    void (*easy_cleanup)(CURL*);
    curl_mime* (*mime_init)(CURL*);
    curl_mimepart* (*mime_addpart)(curl_mime*);
    CURLcode (*mime_name)(curl_mimepart*, const char*);
    CURLcode (*mime_data)(curl_mimepart*, const char*, size_t);
    CURLcode (*mime_type)(curl_mimepart*, const char*);
    void (*mime_free)(curl_mime*);
};

// Null when the library cannot be opened (said on stderr).
const Curl* OpenCurl() {
    static Curl c;
    c = Curl{};
    void* lib = nullptr;
    for (const char* name : {"libcurl.so.4", "libcurl.so"})
        if ((lib = SDL_LoadObject(name))) break;
    bool ok = lib != nullptr;
    auto get = [&](auto& fn, const char* name) {
        fn = ok ? reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_LoadFunction(lib, name))
                : nullptr;
        ok = ok && fn;
    };
    c.lib = lib;
    get(c.global_init, "curl_global_init");
    get(c.global_cleanup, "curl_global_cleanup");
    get(c.multi_init, "curl_multi_init");
    get(c.multi_cleanup, "curl_multi_cleanup");
    get(c.multi_add_handle, "curl_multi_add_handle");
    get(c.multi_remove_handle, "curl_multi_remove_handle");
    get(c.multi_perform, "curl_multi_perform");
    get(c.multi_info_read, "curl_multi_info_read");
    get(c.easy_init, "curl_easy_init");
    get(c.easy_setopt, "curl_easy_setopt");
    get(c.easy_getinfo, "curl_easy_getinfo");
    get(c.easy_cleanup, "curl_easy_cleanup");
    get(c.mime_init, "curl_mime_init");
    get(c.mime_addpart, "curl_mime_addpart");
    get(c.mime_name, "curl_mime_name");
    get(c.mime_data, "curl_mime_data");
    get(c.mime_type, "curl_mime_type");
    get(c.mime_free, "curl_mime_free");
    ok = ok && c.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!ok) std::cerr << "brumelka: web requests cannot be made: libcurl cannot be opened\n";
    if (!ok && lib) SDL_UnloadObject(lib);
    return ok ? &c : nullptr;
}

std::shared_future<const Curl*>& CurlSlot() {
    static std::shared_future<const Curl*> load;
    return load;
}
std::shared_future<const Curl*>& CurlLoad() {
    auto& f = CurlSlot();
    if (!f.valid()) f = std::async(std::launch::async, OpenCurl).share();
    return f;
}

// Transfer handles and request queues hold the library. When the last one goes it is closed again, and
// with it most of what it brought (some 4 MiB; OpenSSL stays, it cannot be unloaded): the news are asked
// for once, as the start screen opens, and the rest of the game has no use for it.
int g_curlUsers = 0;  // transfer handles, request queues and requests waiting for the library
// A transfer cut off under way may leave libcurl's resolver thread running in the library: from then on
// it stays open.
bool g_curlKept = false;
void HoldCurl() {
    ++g_curlUsers;
}
void CloseCurlIfUnused() {
    auto& f = CurlSlot();
    if (g_curlUsers > 0 || g_curlKept || !f.valid() ||
        f.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    if (const Curl* c = f.get()) {
        c->global_cleanup();
        SDL_UnloadObject(c->lib);
        f = {};
    }
}
void ReleaseCurl() {
    --g_curlUsers;
    CloseCurlIfUnused();
}

// The library once it is open, or null while it is being opened (or cannot be).
const Curl* CurlIfReady() {
    auto& f = CurlLoad();
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready ? f.get() : nullptr;
}
bool CurlLoading() {
    auto& f = CurlLoad();
    return f.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}
const Curl* CurlNow() {
    return CurlLoad().get();
}
}  // namespace

Http::~Http() {
    // Requests still held elsewhere are cut loose; they only free their own handles.
    for (WebRequest* r : waiting_) {
        r->http_ = nullptr;
        ReleaseCurl();
    }
    if (multi_) {
        const Curl* c = CurlNow();
        for (WebRequest* r : active_) {
            c->multi_remove_handle(multi_, r->easy_);
            r->http_ = nullptr;
            g_curlKept = true;
        }
        c->multi_cleanup(multi_);
        ReleaseCurl();
    }
    // The thread that opens the library ends here, not after main: opening is local work, never the
    // network, so this wait is short.
    if (auto& f = CurlSlot(); f.valid()) f.wait();
    CloseCurlIfUnused();
}

size_t WebRequest::Write(char* data, size_t size, size_t n, void* self) {
    auto* r = static_cast<WebRequest*>(self);
    size_t bytes = size * n;
    if (r->body_.size() + bytes > Http::kMaxBody) {
        // What fits is kept for the caller to use as far as it is whole; the rest is not fetched at all.
        r->body_.append(data, Http::kMaxBody - r->body_.size());
        r->overflow_ = true;
        return 0;  // aborts the transfer
    }
    r->body_.append(data, bytes);
    return bytes;
}

std::unique_ptr<WebRequest> Http::PostForm(const std::string& url,
                                           const std::vector<WebRequest::FormPart>& parts) {
    std::unique_ptr<WebRequest> r(new WebRequest(*this));
    if (NeverResolves(url)) {
        r->result_ = WebRequest::Result::ConnectionError;
        return r;
    }
    r->url_ = url;
    r->parts_ = parts;
    CurlLoad();  // starts opening the library
    HoldCurl();
    waiting_.push_back(r.get());
    Poll();
    return r;
}

void Http::Begin(WebRequest* r) {
    const Curl* c = CurlNow();
    if (c && !multi_ && (multi_ = c->multi_init())) HoldCurl();
    CURL* e = c && multi_ ? c->easy_init() : nullptr;
    if (!e) {
        r->result_ = WebRequest::Result::ConnectionError;
        return;
    }
    HoldCurl();
    r->easy_ = e;
    curl_mime* mime = c->mime_init(e);
    r->mime_ = mime;
    for (auto& p : r->parts_) {
        curl_mimepart* part = c->mime_addpart(mime);
        c->mime_name(part, p.name.c_str());
        c->mime_data(part, p.data.data(), p.data.size());
        c->mime_type(part, p.contentType.c_str());
    }
    c->easy_setopt(e, CURLOPT_URL, r->url_.c_str());
    c->easy_setopt(e, CURLOPT_MIMEPOST, mime);
    c->easy_setopt(e, CURLOPT_WRITEFUNCTION, &WebRequest::Write);
    c->easy_setopt(e, CURLOPT_WRITEDATA, r);
    c->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    c->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    c->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    c->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Cut off while its host name is looked up, a transfer does not wait for the lookup, which nothing can
    // cancel and a silent DNS server keeps for many seconds: libcurl leaves its resolver thread to end on its
    // own, and the library stays open for it (g_curlKept).
    c->easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    if (!caFile.empty()) c->easy_setopt(e, CURLOPT_CAINFO, caFile.c_str());
    c->easy_setopt(e, CURLOPT_PRIVATE, r);
    if (c->multi_add_handle(multi_, e) != CURLM_OK) {
        r->result_ = WebRequest::Result::ConnectionError;
        r->FreeHandles();
        return;
    }
    active_.push_back(r);
}

void Http::Remove(WebRequest* r) {
    if (std::find(waiting_.begin(), waiting_.end(), r) != waiting_.end()) {
        waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), r), waiting_.end());
        ReleaseCurl();
        return;
    }
    if (std::find(active_.begin(), active_.end(), r) == active_.end()) return;
    active_.erase(std::remove(active_.begin(), active_.end(), r), active_.end());
    CurlNow()->multi_remove_handle(multi_, r->easy_);
    if (!r->done()) g_curlKept = true;
}

void Http::Poll() {
    if (!waiting_.empty() && !CurlLoading()) {
        std::vector<WebRequest*> starting;
        starting.swap(waiting_);
        for (WebRequest* r : starting) {
            Begin(r);
            ReleaseCurl();  // the request's own hold, if it started, is its transfer handle now
        }
    }
    if (active_.empty()) {
        LetGo();
        return;
    }
    const Curl* c = CurlIfReady();
    int running = 0;
    c->multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* m = c->multi_info_read(multi_, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        WebRequest* r = nullptr;
        c->easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
        if (!r) continue;
        c->easy_getinfo(m->easy_handle, CURLINFO_RESPONSE_CODE, &r->status_);
        // A reply cut at the cap ends in a write error of our own making; it is an answer all the same.
        const bool cut = r->overflow_ && m->data.result == CURLE_WRITE_ERROR;
        if (m->data.result != CURLE_OK && !cut) {
            r->result_ = WebRequest::Result::ConnectionError;
            r->body_.clear();
            r->overflow_ = false;
        } else if (r->status_ >= 400) {
            r->result_ = WebRequest::Result::ProtocolError;
        } else {
            r->result_ = WebRequest::Result::Success;
            r->body_ = ValidUtf8(r->body_);
        }
        Remove(r);
        r->FreeHandles();
    }
    if (active_.empty()) LetGo();
}

void Http::LetGo() {
    if (!waiting_.empty() || !active_.empty()) return;
    // A library that finished opening after the last request went is closed now.
    if (!multi_) return CloseCurlIfUnused();
    CurlNow()->multi_cleanup(multi_);
    multi_ = nullptr;
    ReleaseCurl();
}

void WebRequest::FreeHandles() {
    if (!easy_ && !mime_) return;
    const Curl* c = CurlNow();
    if (mime_) c->mime_free(static_cast<curl_mime*>(mime_));
    if (easy_) c->easy_cleanup(easy_);
    if (easy_) ReleaseCurl();
    mime_ = easy_ = nullptr;
}

WebRequest::~WebRequest() {
    // A request that is done may outlive its Http; one under way is cut loose when the Http goes.
    const bool underWay = http_ && !done();
    if (underWay) http_->Remove(this);
    FreeHandles();
    if (underWay) http_->LetGo();
}

}  // namespace eng

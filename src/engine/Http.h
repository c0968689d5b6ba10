#pragma once
#include <memory>
#include <string>
#include <vector>
#include "Coroutines.h"

#include "HttpLimits.h"

namespace eng {

class Http;

// One web request, polled once a frame by the world; `co_await *request` in a sequence waits until it is
// done. Releasing it (destroying it) cancels a transfer under way.
class WebRequest {
  public:
    enum class Result { InProgress, ConnectionError, ProtocolError, Success };
    struct FormPart {
        std::string name, contentType, data;
    };
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    bool done() const { return result_ != Result::InProgress; }
    Result result() const { return result_; }
    long status() const { return status_; }
    // The body as UTF-8 text (invalid bytes replaced by U+FFFD).
    const std::string& text() const { return body_; }
    // The reply was longer than Http::kMaxBody: the text is its first kMaxBody bytes, cut off anywhere.
    bool truncated() const { return overflow_; }

    // `co_await request` in a sequence waits until it is done.
    struct Awaiter {
        const WebRequest& request;
        bool await_ready() const noexcept { return false; }
        template <class H>
        void await_suspend(H h) const noexcept;
        void await_resume() const noexcept {}
    };
    friend Awaiter operator co_await(const WebRequest& r) noexcept { return Awaiter{r}; }

  private:
    friend class Http;
    explicit WebRequest(Http& http) : http_(&http) {}
    Http* http_;
    // What the transfer sends, kept until the library is there to start it.
    std::string url_;
    std::vector<FormPart> parts_;
    void* easy_ = nullptr;
    void* mime_ = nullptr;
    Result result_ = Result::InProgress;
    long status_ = 0;
    std::string body_;
    bool overflow_ = false;
    static size_t Write(char* data, size_t size, size_t n, void* self);
    void FreeHandles();  // once the transfer has ended
};

// libcurl and what it brings (TLS, Kerberos, LDAP, SSH...) is opened on a worker thread at the first
// request, not at start: a request waits for it as it would wait for the network.
class Http {
  public:
    static constexpr size_t kMaxBody = kMaxReplyBody;
    Http() = default;
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;
    ~Http();
    std::unique_ptr<WebRequest> PostForm(const std::string& url,
                                         const std::vector<WebRequest::FormPart>& parts);
    void Poll();
    std::string caFile;            // a CA bundle to trust instead of the system's (tests)
    std::string endpointOverride;  // replaces the game's endpoint when set (tests)
    size_t inFlight() const { return active_.size() + waiting_.size(); }

  private:
    friend class WebRequest;
    void* multi_ = nullptr;
    std::vector<WebRequest*> active_;
    std::vector<WebRequest*> waiting_;  // for the library
    void Begin(WebRequest* r);
    void Remove(WebRequest* r);
    void LetGo();  // the library, when no request needs it
};

}  // namespace eng

#include "Task.h"

namespace eng {
template <class H>
void WebRequest::Awaiter::await_suspend(H h) const noexcept {
    auto& w = h.promise().wait;
    w.kind = WaitState::Kind::Request;
    w.request = &request;
    w.startFrame = CurrentClock().frame;
}
}  // namespace eng

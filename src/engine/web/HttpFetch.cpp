// Web requests through the browser's fetch (built only for WebAssembly, in place of the libcurl client):
// the same requests, results and reply cap as the desktop's. The browser verifies the peer and enforces the
// endpoint's CORS answer; a redirect is not followed, as libcurl does not follow one.
#include <emscripten.h>

#include <algorithm>
#include <random>

#include "Http.h"
#include "HttpUrl.h"
#include "Utf8.h"

// Called by name through Module from the fetch callbacks once a request settles, and skipped there
// when Module lacks it. The wake carries no result: Poll reads the outcome from the JavaScript
// record.
extern "C" void BrumelkaWake();

namespace eng {

namespace {
// clang-format off
EM_JS(int, JsFetchStart, (const char* url, const unsigned char* body, int bodyLength, const char* type, int cap), {
    var F = Module.brumelkaFetches || (Module.brumelkaFetches = { next: 1, live: {} });
    var id = F.next++;
    var r = { state: 0, status: 0, chunks: [], length: 0, truncated: false, ctrl: new AbortController() };
    F.live[id] = r;
    var done = function(state) {
        // The first outcome stands. JsFetchEnd's abort rejects the fetch later, and a late done
        // must not change a settled state or wake the program twice.
        if (r.state !== 0) return;
        r.state = state;
        if (Module._BrumelkaWake) Module._BrumelkaWake();
    };
    fetch(UTF8ToString(url), {
        method: "POST",
        body: HEAPU8.slice(body, body + bodyLength),
        headers: { "Content-Type": UTF8ToString(type) },
        credentials: "omit",
        redirect: "manual",
        cache: "no-store",
        signal: r.ctrl.signal
    }).then(function(resp) {
        r.status = resp.status;
        // With redirect "manual" the browser hides a redirect's status as 0, so 302 stands in and
        // Poll files it as a protocol error. A bodiless answer such as 204 keeps its own status
        // and a length of 0.
        if (resp.type === "opaqueredirect" || !resp.body) { r.status = r.status || 302; done(2); return; }
        var reader = resp.body.getReader();
        var pump = function() {
            return reader.read().then(function(part) {
                if (part.done) { done(2); return; }
                var chunk = part.value;
                // With cap 10, 8 bytes held and a chunk of 5, the first 2 are kept and truncated
                // is set. A reply of exactly cap bytes is not truncated.
                if (r.length + chunk.length > cap) {
                    // What fits is kept; the rest is not fetched at all.
                    chunk = chunk.subarray(0, cap - r.length);
                    r.truncated = true;
                }
                r.chunks.push(chunk);
                r.length += chunk.length;
                // State 2 is set before the abort's rejection can arrive, since promise callbacks
                // run later; a truncated reply thus counts as answered.
                if (r.truncated) { r.ctrl.abort(); done(2); return; }
                return pump();
            });
        };
        // Returned so that a read failing midway reaches the catch below: the request then ends in
        // state 1 even though a status had arrived.
        return pump();
    }).catch(function() { done(1); });
    return id;
});

// 0 under way, 1 failed to connect, 2 answered.
EM_JS(int, JsFetchState, (int id), {
    var r = Module.brumelkaFetches.live[id];
    return r ? r.state : 1;
});

// This and the next three read the record without a check, so call them only between state 2 and
// JsFetchEnd. JsFetchState answers 1 for an unknown id, which keeps Poll away from them.
EM_JS(int, JsFetchStatus, (int id), { return Module.brumelkaFetches.live[id].status; });
EM_JS(int, JsFetchTruncated, (int id), { return Module.brumelkaFetches.live[id].truncated ? 1 : 0; });
EM_JS(int, JsFetchLength, (int id), { return Module.brumelkaFetches.live[id].length; });

// The caller provides JsFetchLength bytes at out; the chunks' lengths add up to exactly that.
EM_JS(void, JsFetchCopy, (int id, unsigned char* out), {
    var r = Module.brumelkaFetches.live[id];
    var at = out;
    for (var i = 0; i < r.chunks.length; i++) { HEAPU8.set(r.chunks[i], at); at += r.chunks[i].length; }
});

// Calling it again for the same id does nothing. Deleting the entry lets go of the gathered
// chunks, so copy the body first.
EM_JS(void, JsFetchEnd, (int id), {
    var F = Module.brumelkaFetches;
    var r = F && F.live[id];
    if (!r) return;
    if (r.state === 0) r.ctrl.abort();
    delete F.live[id];
});
// clang-format on

int IdOf(const void* handle) {
    // The handle is no address but the fetch's number stored in a pointer field. Numbers start at
    // 1, so null still means no fetch.
    return static_cast<int>(reinterpret_cast<intptr_t>(handle));
}

// The form as multipart/form-data, as libcurl's mime API writes it: each part named, typed, without a file
// name.
std::string Multipart(const std::vector<WebRequest::FormPart>& parts, std::string& boundary) {
    static std::mt19937 random{std::random_device{}()};
    std::string body;
    // Drawn again until no part's data contains the boundary, since a match inside the data would
    // end that part early.
    for (;;) {
        boundary = "------------------------";
        for (int i = 0; i < 22; ++i) boundary += "0123456789abcdef"[random() % 16];
        bool clash = false;
        for (auto& p : parts) clash = clash || p.data.find(boundary) != std::string::npos;
        if (!clash) break;
    }
    for (auto& p : parts) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + p.name + "\"\r\n";
        if (!p.contentType.empty()) body += "Content-Type: " + p.contentType + "\r\n";
        body += "\r\n" + p.data + "\r\n";
    }
    // The two trailing dashes mark the end of the form; with no parts this line is the whole body.
    body += "--" + boundary + "--\r\n";
    return body;
}
}  // namespace

// Requests may outlive the client. Clearing both pointers keeps their destructors from calling
// Remove on a dead client or ending a fetch twice.
Http::~Http() {
    multi_ = nullptr;  // one browser, no request queue of ours
    for (WebRequest* r : active_) {
        JsFetchEnd(IdOf(r->easy_));
        r->easy_ = nullptr;
        r->http_ = nullptr;
    }
}

// Takes no bytes: here the reply gathers in the JavaScript record and Poll copies it out.
size_t WebRequest::Write(char*, size_t, size_t, void*) {
    return 0;
}

std::unique_ptr<WebRequest> Http::PostForm(const std::string& url,
                                           const std::vector<WebRequest::FormPart>& parts) {
    std::unique_ptr<WebRequest> r(new WebRequest(*this));
    // Such a request gets its result at once and never enters active_, so Poll does not see it.
    if (NeverResolves(url)) {
        r->result_ = WebRequest::Result::ConnectionError;
        return r;
    }
    r->url_ = url;
    r->parts_ = parts;
    Begin(r.get());
    return r;
}

void Http::Begin(WebRequest* r) {
    std::string boundary;
    std::string body = Multipart(r->parts_, boundary);
    std::string type = "multipart/form-data; boundary=" + boundary;
    // The body and the strings are locals that die on return; JsFetchStart copies them out of the
    // heap before it returns.
    int id = JsFetchStart(r->url_.c_str(), reinterpret_cast<const unsigned char*>(body.data()),
                          static_cast<int>(body.size()), type.c_str(), static_cast<int>(kMaxBody));
    r->easy_ = reinterpret_cast<void*>(static_cast<intptr_t>(id));
    // A plain pointer, owned by PostForm's caller; the request's destructor takes it out again.
    active_.push_back(r);
}

void Http::Remove(WebRequest* r) {
    active_.erase(std::remove(active_.begin(), active_.end(), r), active_.end());
}

void Http::Poll() {
    // The index moves on only past a request still under way. Erasing entry 1 of three brings the
    // third to index 1, which is looked at next.
    for (size_t i = 0; i < active_.size();) {
        WebRequest* r = active_[i];
        int id = IdOf(r->easy_);
        int state = JsFetchState(id);
        if (state == 0) {
            ++i;
            continue;
        }
        if (state == 1) {
            r->result_ = WebRequest::Result::ConnectionError;
        } else {
            r->status_ = JsFetchStatus(id);
            // Truncation does not decide the result: a cut 200 reply is still Success, with
            // overflow_ set.
            r->overflow_ = JsFetchTruncated(id) != 0;
            std::string body(static_cast<size_t>(std::max(0, JsFetchLength(id))), '\0');
            if (!body.empty()) JsFetchCopy(id, reinterpret_cast<unsigned char*>(body.data()));
            if (r->status_ >= 300 || r->status_ < 200) {
                r->result_ = WebRequest::Result::ProtocolError;
                r->body_ = std::move(body);
            } else {
                r->result_ = WebRequest::Result::Success;
                // Only a successful body goes through ValidUtf8; an error's body is kept byte for
                // byte.
                r->body_ = ValidUtf8(body);
            }
        }
        r->FreeHandles();
        active_.erase(active_.begin() + static_cast<long>(i));
    }
}

void Http::LetGo() {}

void WebRequest::FreeHandles() {
    if (easy_) JsFetchEnd(IdOf(easy_));
    easy_ = mime_ = nullptr;
}

WebRequest::~WebRequest() {
    // An unfinished request must leave active_ before it dies, or Poll would follow a dangling
    // pointer; FreeHandles then aborts its fetch.
    if (http_ && !done()) http_->Remove(this);
    FreeHandles();
}

}  // namespace eng

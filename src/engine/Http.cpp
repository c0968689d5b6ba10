#include "Http.h"

#include <curl/curl.h>

#include <algorithm>

#include "Utf8.h"

namespace eng {

Http::Http() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
}

Http::~Http() {
    // Requests still held elsewhere are cut loose; they only free their own handles.
    for (WebRequest* r : active_) {
        curl_multi_remove_handle(multi_, r->easy_);
        r->http_ = nullptr;
    }
    curl_multi_cleanup(multi_);
    curl_global_cleanup();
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
    CURL* e = curl_easy_init();
    r->easy_ = e;
    curl_mime* mime = curl_mime_init(e);
    r->mime_ = mime;
    for (auto& p : parts) {
        curl_mimepart* part = curl_mime_addpart(mime);
        curl_mime_name(part, p.name.c_str());
        curl_mime_data(part, p.data.data(), p.data.size());
        curl_mime_type(part, p.contentType.c_str());
    }
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_MIMEPOST, mime);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WebRequest::Write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, r.get());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    if (!caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, r.get());
    if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
        r->result_ = WebRequest::Result::ConnectionError;
        return r;
    }
    active_.push_back(r.get());
    return r;
}

void Http::Remove(WebRequest* r) {
    active_.erase(std::remove(active_.begin(), active_.end(), r), active_.end());
    curl_multi_remove_handle(multi_, r->easy_);
}

void Http::Poll() {
    if (active_.empty()) return;
    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        WebRequest* r = nullptr;
        curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
        if (!r) continue;
        curl_easy_getinfo(m->easy_handle, CURLINFO_RESPONSE_CODE, &r->status_);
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
    }
}

WebRequest::~WebRequest() {
    if (http_ && !done()) http_->Remove(this);
    if (mime_) curl_mime_free(static_cast<curl_mime*>(mime_));
    if (easy_) curl_easy_cleanup(easy_);
}

}  // namespace eng

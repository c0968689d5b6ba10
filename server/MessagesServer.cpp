#include "MessagesServer.h"

#include <httplib.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

#include "MessageStore.h"
#include "ReplyFormat.h"

namespace brumelka::server {

namespace {

constexpr const char* kContentType = "text/plain; charset=utf-8";
// A connection holds a pool thread while it is kept alive; this many requests before it makes room.
constexpr std::size_t kKeepAliveRequests = 100;

// The path arrives percent-decoded, so it may carry line breaks or terminal escapes into the log.
std::string printable(const std::string& s) {
    constexpr std::size_t kMax = 200;
    std::string out;
    for (const char c : s.substr(0, kMax)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7F) ? '?' : c;
    }
    if (s.size() > kMax) out += "...";
    return out;
}

void logRequest(const httplib::Request& req, const httplib::Response& res) {
    const std::string line =
        printable(req.method) + " " + printable(req.path) + " " + std::to_string(res.status) + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace

MessagesServer::MessagesServer(MessageStore& store, ServerOptions options)
    : store_(store), options_(std::move(options)) {
    if (options_.tls) {
        auto tls = std::make_unique<httplib::SSLServer>(options_.certFile.c_str(), options_.keyFile.c_str());
        if (!tls->is_valid()) {
            throw std::runtime_error("cannot load the certificate " + options_.certFile + " with the key " +
                                     options_.keyFile);
        }
        http_ = std::move(tls);
    } else {
        http_ = std::make_unique<httplib::Server>();
    }
    routes();
}

MessagesServer::~MessagesServer() {
    stop();
}

void MessagesServer::routes() {
    httplib::Server& http = *http_;
    http.set_payload_max_length(options_.bodyLimit);
    http.set_keep_alive_max_count(kKeepAliveRequests);
    // Headers and body go out in separate writes; Nagle would hold the second for the client's delayed ACK.
    http.set_tcp_nodelay(true);
    http.set_logger(logRequest);

    http.Post(kPath, [this](const httplib::Request& req, httplib::Response& res) {
        if (!req.has_file(kPart)) {
            res.status = 400;
            res.set_content(std::string("missing the multipart part \"") + kPart + "\"\n", kContentType);
            return;
        }
        res.set_content(ReplyFormat::build(store_.messagesFor(req.get_file_value(kPart).content)),
                        kContentType);
    });
    // Statuses the library sets itself (no route, oversize or malformed body) arrive here without a body.
    // Other methods on the endpoint end here too, whether the library found no route (404) or could not read
    // a body it expected (400, a PUT without Content-Length).
    http.set_error_handler([limit = options_.bodyLimit](const httplib::Request& req, httplib::Response& res) {
        if (req.path == kPath && req.method != "POST" && res.status != 413) {
            res.status = 405;
            res.set_header("Allow", "POST");
            res.set_content("method not allowed: use POST\n", kContentType);
            return;
        }
        if (!res.body.empty()) return;
        switch (res.status) {
            case 404:
                res.set_content("not found\n", kContentType);
                break;
            case 413:
                res.set_content("request body over " + std::to_string(limit) + " bytes\n", kContentType);
                break;
            default:
                res.set_content("bad request\n", kContentType);
                break;
        }
    });
    // Without this the library would put the exception's text in a response header.
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "request failed: %s\n", e.what());
        } catch (...) {
            std::fputs("request failed\n", stderr);
        }
        res.status = 500;
        res.set_content("messages unavailable\n", kContentType);
    });
}

int MessagesServer::bind() {
    const std::string& host = options_.host;
    if (options_.port == 0) {
        const int port = http_->bind_to_any_port(host);
        if (port > 0) return port;
    } else if (http_->bind_to_port(host, options_.port)) {
        return options_.port;
    }
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(options_.port));
}

bool MessagesServer::run() {
    phase_ = 1;
    const bool ok = stopRequested_ || http_->listen_after_bind();
    phase_ = 2;
    return ok;
}

void MessagesServer::stop() {
    stopRequested_ = true;
    // The library ignores stop() until its accept loop has begun, so wait for that when run() is on its way.
    while (phase_ == 1 && !http_->is_running()) std::this_thread::yield();
    http_->stop();
}

}  // namespace brumelka::server

#include "MessagesServer.h"

#include <httplib.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "MessageStore.h"

namespace brumelka::server {

namespace {

constexpr const char* kContentType = "text/plain; charset=utf-8";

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

std::string requestLine(const std::string& method, const std::string& path, int status) {
    return printable(method) + " " + printable(path) + " " + std::to_string(status) + "\n";
}

// Sockets beyond the process's file limit could not be accepted anyway; keep some for the database and logs.
std::size_t connectionsWithinFileLimit(std::size_t wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
    constexpr rlim_t kReserved = 64;
    const rlim_t room = limit.rlim_cur > kReserved * 2 ? limit.rlim_cur - kReserved : limit.rlim_cur / 2;
    return std::min<std::size_t>(wanted, static_cast<std::size_t>(room));
}

// Null when the certificate, its chain or the key cannot be read, or when they do not belong together.
SSL_CTX* loadTls(const std::string& certFile, const std::string& keyFile) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    const bool loaded = ctx && SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) == 1 &&
                        SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) == 1 &&
                        SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) == 1 &&
                        SSL_CTX_check_private_key(ctx) == 1;
    ERR_clear_error();
    if (!loaded) {
        SSL_CTX_free(ctx);
        return nullptr;
    }
    SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    SSL_CTX_set_read_ahead(ctx, 1);
    return ctx;
}

std::string cannotLoad(const std::string& certFile, const std::string& keyFile) {
    return "cannot load the certificate " + certFile + " with the key " + keyFile;
}

}  // namespace

// The library parses and routes; accepting is its own too, but every accepted socket goes straight to the
// connection loop, which hands back only requests that have arrived whole.
class Endpoint final : public httplib::Server {
  public:
    explicit Endpoint(Connections& connections) : connections_(connections) {
        new_task_queue = [this] { return new AcceptQueue(connections_); };
    }

    bool serve(httplib::Stream& stream, bool close, bool& closed) {
        return process_request(stream, close, closed, nullptr);
    }

    // The library listens with a backlog of 5, so a burst of new connections would wait for SYN retries.
    void widenBacklog() {
        const socket_t sock = svr_sock_;
        if (sock != INVALID_SOCKET) ::listen(sock, SOMAXCONN);
    }

  private:
    // Runs each accepted socket's task on the accept thread itself: the task only hands the socket over.
    class AcceptQueue final : public httplib::TaskQueue {
      public:
        explicit AcceptQueue(Connections& connections) : connections_(connections) { connections_.start(); }
        void enqueue(std::function<void()> task) override { task(); }
        void shutdown() override { connections_.stop(); }

      private:
        Connections& connections_;
    };

    bool process_and_close_socket(socket_t sock) override {
        connections_.add(sock);
        return true;
    }

    Connections& connections_;
};

struct MessagesServer::TlsContext {
    SSL_CTX* ctx = nullptr;
    ~TlsContext() { SSL_CTX_free(ctx); }
};

MessagesServer::MessagesServer(MessageStore& store, ServerOptions options)
    : MessagesServer(std::move(options)) {
    useStore(store);
}

MessagesServer::MessagesServer(ServerOptions options)
    : options_(std::move(options)),
      log_(2, LogQueue::kMaxQueued, options_.logTimestamps),
      origins_(options_.allowedOrigins) {
    TrustedProxies proxies(options_.trustedProxies, options_.realIpHeader);
    if (options_.tls) {
        tls_ = std::make_unique<TlsContext>();
        tls_->ctx = loadTls(options_.certFile, options_.keyFile);
        if (!tls_->ctx) throw std::runtime_error(cannotLoad(options_.certFile, options_.keyFile));
    }
    ConnectionLimits limits = options_.connections;

    limits.total = connectionsWithinFileLimit(limits.total);
    connections_ = std::make_unique<Connections>(
        limits, tls_ ? tls_->ctx : nullptr,
        [this](httplib::Stream& stream, bool close, bool& closed) {
            return http_->serve(stream, close, closed);
        },
        [this](const std::string& method, const std::string& target, int status) {
            log_.write(requestLine(method, target, status));
        },
        [this](std::string line) { log_.write(std::move(line)); }, std::move(proxies));
    http_ = std::make_unique<Endpoint>(*connections_);
    routes();
}

MessagesServer::~MessagesServer() {
    stop();
    connections_->stop();
}

void MessagesServer::useStore(MessageStore& store) {
    store_ = &store;
}

bool MessagesServer::reloadCertificate() {
    if (!tls_) {
        log_.write("certificate: none to reload over plain HTTP\n");
        return false;
    }
    SSL_CTX* ctx = loadTls(options_.certFile, options_.keyFile);
    if (!ctx) {
        log_.write("certificate not reloaded, serving the one before: " +
                   cannotLoad(options_.certFile, options_.keyFile) + "\n");
        return false;
    }
    connections_->replaceTls(ctx);
    SSL_CTX_free(tls_->ctx);
    tls_->ctx = ctx;
    log_.write("certificate reloaded from " + options_.certFile + "\n");
    return true;
}

std::string MessagesServer::reply(const std::string& app) {
    const std::vector<StoredMessage> rows = store_->messagesFor(app);
    std::vector<Message> fit;
    fit.reserve(rows.size());
    for (const StoredMessage& row : rows) {
        // Rows written past `add` (by the sqlite3 shell, say) get the same checks before they go out.
        if (auto problem = ReplyFormat::problem(row.message)) {
            std::lock_guard lock(reportedMutex_);
            if (reported_.insert(row.id).second) {
                log_.write("message " + std::to_string(row.id) + " not sent: " + *problem + "\n");
            }
            continue;
        }
        fit.push_back(row.message);
    }
    ReplyFormat::Reply reply = ReplyFormat::buildWithin(fit, options_.replyMax);
    if (reply.leftOut > 0) {
        log_.write("reply: sent the newest " + std::to_string(reply.sent) + " of " +
                   std::to_string(fit.size()) + " messages, left out " + std::to_string(reply.leftOut) +
                   " older ones (over " + std::to_string(options_.replyMax) + " bytes)\n");
    }
    return std::move(reply.body);
}

void MessagesServer::routes() {
    httplib::Server& http = *http_;
    http.set_payload_max_length(options_.connections.framing.bodyMax);
    http.set_keep_alive_max_count(options_.connections.requestsPerConnection);
    http.set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(options_.connections.keepAliveDeadline).count());
    http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        log_.write(requestLine(req.method, req.path, res.status));
    });

    // One Origin header naming an allowed page; a request that repeats it is answered as from none.
    auto allowedOrigin = [this](const httplib::Request& req) {
        return req.get_header_value_count("Origin") == 1 && origins_.allows(req.get_header_value("Origin"));
    };

    // Before any body is read: the body of another method is never read at all, and the connection closes.
    http.set_pre_routing_handler([allowedOrigin, this](const httplib::Request& req, httplib::Response& res) {
        if (req.path != kPath) {
            res.status = 404;
            res.set_content("not found\n", kContentType);
            return httplib::Server::HandlerResponse::Handled;
        }
        // A browser asks before its page may send the POST. Any other page is refused outright rather than
        // answered without the headers: the browser blocks it either way, and the log then shows the refusal.
        if (req.method == "OPTIONS" && req.has_header("Access-Control-Request-Method") && origins_.any()) {
            if (!allowedOrigin(req)) {
                res.status = 403;
                res.set_content("origin not allowed\n", kContentType);
                return httplib::Server::HandlerResponse::Handled;
            }
            res.status = 204;
            res.set_header("Access-Control-Allow-Methods", "POST");
            const std::string headers =
                CrossOrigin::allowedHeaders(req.get_header_value("Access-Control-Request-Headers"));
            if (!headers.empty()) res.set_header("Access-Control-Allow-Headers", headers);
            res.set_header("Access-Control-Max-Age", CrossOrigin::kMaxAge);
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.method != "POST") {
            res.status = 405;
            res.set_header("Allow", "POST");
            res.set_content("method not allowed: use POST\n", kContentType);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Every reply of the endpoint, refusals included, so that the page can read why. Vary goes on all of them
    // once origins are set: the same request gets other headers from another page.
    http.set_post_routing_handler([allowedOrigin, this](const httplib::Request& req, httplib::Response& res) {
        // The library gives every reply a length, which a 204 must not carry.
        if (res.status == 204) res.headers.erase("Content-Length");
        if (!origins_.any() || req.path != kPath) return;
        res.set_header("Vary", "Origin");
        if (allowedOrigin(req)) res.set_header("Access-Control-Allow-Origin", req.get_header_value("Origin"));
    });
    http.Post(kPath, [this](const httplib::Request& req, httplib::Response& res) {
        if (!req.has_file(kPart)) {
            res.status = 400;
            res.set_content(std::string("missing the multipart part \"") + kPart + "\"\n", kContentType);
            return;
        }
        res.set_content(reply(req.get_file_value(kPart).content), kContentType);
    });
    // Statuses the library sets itself (a request line or body it cannot parse) arrive here without a body.
    http.set_error_handler(
        [limit = options_.connections.framing.bodyMax](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) return;
            if (res.status == 413) {
                res.set_content("request body over " + std::to_string(limit) + " bytes\n", kContentType);
            } else {
                res.set_content("bad request\n", kContentType);
            }
        });
    // Without this the library would put the exception's text in a response header.
    http.set_exception_handler(
        [this](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                log_.write(std::string("request failed: ") + e.what() + "\n");
            } catch (...) {
                log_.write("request failed\n");
            }
            res.status = 500;
            res.set_content("messages unavailable\n", kContentType);
        });
}

int MessagesServer::bind() {
    const std::string& host = options_.host;
    if (options_.port == 0) {
        const int port = http_->bind_to_any_port(host);
        if (port > 0) {
            http_->widenBacklog();
            return port;
        }
    } else if (http_->bind_to_port(host, options_.port)) {
        http_->widenBacklog();
        return options_.port;
    }
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(options_.port));
}

bool MessagesServer::run() {
    if (!store_) throw std::logic_error("MessagesServer::run() before useStore()");
    phase_ = 1;
    const bool ok = stopRequested_ || http_->listen_after_bind();
    phase_ = 2;
    return ok;
}

void MessagesServer::log(std::string line) {
    log_.write(std::move(line));
}

void MessagesServer::flushLog() {
    log_.flush();
}

void MessagesServer::stop() {
    stopRequested_ = true;
    // The library ignores stop() until its accept loop has begun, so wait for that when run() is on its way.
    while (phase_ == 1 && !http_->is_running()) std::this_thread::yield();
    http_->stop();
}

}  // namespace brumelka::server

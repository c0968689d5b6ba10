// brumelka-messages: the endpoint that answers the game's news request, and the commands that fill it.
#include <grp.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CrossOrigin.h"
#include "LogQueue.h"
#include "MessageStore.h"
#include "MessagesServer.h"

namespace brumelka::server {
namespace {

// Printed on stdout for help and on stderr after a UsageError. The option names and default ports
// are set in run() and serve(), so a change there has to be repeated here by hand.
constexpr const char* kUsage =
    "usage:\n"
    "  brumelka-messages serve --db FILE --cert PEM --key PEM [--port N] [--host ADDRESS]\n"
    "                          [--allow-origin ORIGIN]... [--trusted-proxy ADDRESS[/BITS]]...\n"
    "                          [--real-ip-header X-Forwarded-For|X-Real-IP] [--user NAME]\n"
    "  brumelka-messages serve --db FILE --http [...]   (plain HTTP, for tests only)\n"
    "  brumelka-messages add --db FILE --app NAME --title T --text X [--link URL] [--label L]\n"
    "  brumelka-messages list --db FILE [--app NAME]\n"
    "  brumelka-messages remove --db FILE --id N\n"
    "The host defaults to 127.0.0.1 and the port to 8443 (8080 with --http); port 0 picks a free one.\n"
    "--allow-origin lets the scripts of one page (scheme://host[:port]) read the replies; give it once a "
    "page.\n"
    "--trusted-proxy names a reverse proxy (an address or a block, once each) whose forwarding header\n"
    "(--real-ip-header: X-Forwarded-For unless told X-Real-IP) names the client a request counts against.\n"
    "--user NAME: started as root, the server binds and reads its certificate, then serves as NAME.\n"
    "SIGHUP reloads the certificate and key.\n";

// A mistake in how the command was called, as opposed to one in what it was asked to store.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Sorts the words after the command by the sets of names that command accepts: flags, options with
// one value, and options that may be repeated. An unknown name, a missing value or a second value
// for a single option throws UsageError, which run() answers with the usage text and status 2.
class Arguments {
  public:
    Arguments(int argc, char** argv, const std::set<std::string>& valued, const std::set<std::string>& flags,
              const std::set<std::string>& repeatable = {}) {
        for (int i = 2; i < argc; ++i) {
            const std::string name = argv[i];
            if (flags.count(name)) {
                values_[name] = "";
            } else if (repeatable.count(name)) {
                if (i + 1 >= argc) throw UsageError(name + " needs a value");
                lists_[name].push_back(argv[++i]);
            } else if (valued.count(name)) {
                if (i + 1 >= argc) throw UsageError(name + " needs a value");
                // The next word is taken as it stands, even when it starts with dashes, so --title
                // --app makes --app the title. emplace keeps the first value and reports that it
                // did, which is how a repeat is noticed.
                if (!values_.emplace(name, argv[++i]).second) throw UsageError(name + " given twice");
            } else {
                throw UsageError("unknown option " + name);
            }
        }
    }

    // Sees flags and single options only; the repeatable ones are in lists_ and are read with
    // all().
    bool has(const std::string& name) const { return values_.count(name) > 0; }
    std::optional<std::string> get(const std::string& name) const {
        auto it = values_.find(name);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    std::vector<std::string> all(const std::string& name) const {
        auto it = lists_.find(name);
        return it == lists_.end() ? std::vector<std::string>{} : it->second;
    }
    std::string required(const std::string& name) const {
        auto value = get(name);
        if (!value) throw UsageError(name + " is required");
        return *value;
    }
    // The whole text has to be the number: 80x leaves end short of the last character, and a value
    // too big for long long sets error. Both limits are included. A missing option throws, so for
    // an optional one ask has() first, as serve() does with --port.
    long long number(const std::string& name, long long min, long long max) const {
        const std::string text = required(name);
        long long value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) {
            throw UsageError(name + " must be a whole number from " + std::to_string(min) + " to " +
                             std::to_string(max));
        }
        return value;
    }

  private:
    std::map<std::string, std::string> values_;
    std::map<std::string, std::vector<std::string>> lists_;
};

// One message a line for reading and for scripts, so line breaks and tabs inside a field are shown escaped.
std::string escaped(const std::string& s) {
    std::string out;
    for (const char c : s) {
        if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\\') {
            // Without this, a tab and a backslash followed by the letter t would print the same.
            out += "\\\\";
        } else {
            out += c;
        }
    }
    return out;
}

struct Account {
    uid_t uid;
    gid_t gid;
};

// The strings of entry point into buffer, so only the two numbers are returned. A failed lookup
// and a missing user end in the same message. Root is refused here because becomeUser() would fail
// on it at its last check.
Account account(const std::string& name) {
    std::vector<char> buffer(16 * 1024);
    passwd entry{};
    passwd* found = nullptr;
    const int rc = getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
    if (rc != 0 || !found) throw UsageError("--user: no user " + name);
    if (found->pw_uid == 0) throw UsageError("--user: name a user other than root");
    return {found->pw_uid, found->pw_gid};
}

// Root is for binding a port under 1024 and reading a key only root may read; the rest, the database
// included, runs as the server's own user, with its groups and no way back.
void becomeUser(const std::string& name, const Account& user) {
    // Groups come first and the user last: once setuid() has given up root, the other two would no
    // longer be permitted. The || stops at the first failure, so errno belongs to that call.
    if (initgroups(name.c_str(), user.gid) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0) {
        throw std::runtime_error("cannot become the user " + name + ": " + std::strerror(errno));
    }
    // This setuid(0) has to fail; success would mean that a way back to root was left.
    if (setuid(0) == 0 || geteuid() == 0) throw std::runtime_error("could become root again after " + name);
}

// Goes through a fixed order: options, signal mask, bind, change of user, database, signal thread,
// run. The port and the key may need root, while the database is to belong to the serving user, so
// the change of user sits between them. Returns 0 when run() reports success and 1 when it does
// not; errors during the setup leave as exceptions.
int serve(const Arguments& args) {
    ServerOptions options;
    options.tls = !args.has("--http");
    if (options.tls) {
        options.certFile = args.required("--cert");
        options.keyFile = args.required("--key");
    } else if (args.has("--cert") || args.has("--key")) {
        throw UsageError("--cert and --key are for HTTPS; leave them out with --http");
    }
    options.port =
        args.has("--port") ? static_cast<int>(args.number("--port", 0, 65535)) : (options.tls ? 8443 : 8080);
    if (auto host = args.get("--host")) options.host = *host;
    for (const std::string& origin : args.all("--allow-origin")) {
        try {
            options.allowedOrigins.push_back(CrossOrigin::canonical(origin));
        } catch (const std::invalid_argument& e) {
            // Thrown again as UsageError, since run() would report a plain std::invalid_argument
            // as a message that was refused.
            throw UsageError(std::string("--allow-origin: ") + e.what());
        }
    }
    options.trustedProxies = args.all("--trusted-proxy");
    if (auto header = args.get("--real-ip-header")) {
        if (options.trustedProxies.empty()) throw UsageError("--real-ip-header needs --trusted-proxy");
        if (*header == "X-Forwarded-For") {
            options.realIpHeader = TrustedProxies::Header::ForwardedFor;
        } else if (*header == "X-Real-IP") {
            options.realIpHeader = TrustedProxies::Header::RealIp;
        } else {
            throw UsageError("--real-ip-header must be X-Forwarded-For or X-Real-IP");
        }
    }
    try {
        // Built only for the check and dropped at once; the options carry the blocks as text. A
        // bad one is thus reported before the port is bound.
        TrustedProxies check(options.trustedProxies, options.realIpHeader);
    } catch (const std::invalid_argument& e) {
        throw UsageError(std::string("--trusted-proxy: ") + e.what());
    }
    std::optional<Account> user;
    const auto userName = args.get("--user");
    if (userName) {
        user = account(*userName);
        // Being started as that user already is accepted too; becomeUser() is then skipped below,
        // as the process is not root.
        if (geteuid() != 0 && geteuid() != user->uid) {
            throw UsageError("--user " + *userName + " needs the server started as root");
        }
    }
    options.logTimestamps = !LogQueue::isJournal(STDERR_FILENO);

    // Signals go to one thread that stops the server or reloads its certificate, so no handler runs inside
    // the library's code.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // A new thread inherits the mask of the one that creates it, so the signals are blocked before
    // any thread is started here. sigwait() needs them blocked as well, or their default action
    // could end the process.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A client that hangs up mid-reply must not end the process.
    signal(SIGPIPE, SIG_IGN);

    MessagesServer server(options);
    // The port really in use, which differs from the option when that is 0; the log line below
    // shows this one.
    const int port = server.bind();
    if (user && geteuid() == 0) becomeUser(*userName, *user);
    // Opened as the user that serves, so that a database it creates is that user's.
    MessageStore store(args.required("--db"));
    server.useStore(store);
    // SIGHUP reloads and waits again; SIGINT, SIGTERM or a failed sigwait() leaves the loop and
    // stops the server. The thread holds a reference to server and has to be joined before serve()
    // returns, as destroying a joinable std::thread ends the process.
    std::thread stopper([&server, signals] {
        int signal = 0;
        while (sigwait(&signals, &signal) == 0 && signal == SIGHUP) server.reloadCertificate();
        server.stop();
    });
    server.log(std::string("listening on ") + (options.tls ? "https" : "http") + "://" + options.host + ":" +
               std::to_string(port) + MessagesServer::kPath + "\n");
    if (!options.allowedOrigins.empty()) {
        std::string pages;
        for (const std::string& origin : options.allowedOrigins) pages += (pages.empty() ? "" : " ") + origin;
        server.log("pages that may read the replies: " + pages + "\n");
    }
    if (!options.trustedProxies.empty()) {
        std::string proxies;
        for (const std::string& proxy : options.trustedProxies)
            proxies += (proxies.empty() ? "" : " ") + proxy;
        server.log(
            "trusted proxies: " + proxies + ", the client named by " +
            (options.realIpHeader == TrustedProxies::Header::RealIp ? "X-Real-IP" : "X-Forwarded-For") +
            "\n");
    }
    if (geteuid() == 0) server.log("serving as root: --user names the user to serve as once bound\n");
    const bool served = server.run();
    // The stopper may still be inside stop(), or still waiting when serving failed: it ends before the
    // server.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // SIGTERM is blocked in the stopper, so it does not kill the process: it wakes sigwait(),
    // which leads on to stop(), or stays pending if the loop has already ended.
    stopper.join();
    if (!served) {
        std::fputs("brumelka-messages: serving failed\n", stderr);
        return 1;
    }
    return 0;
}

int add(const Arguments& args) {
    MessageStore store(args.required("--db"));
    // Braces are evaluated from left to right, so a missing --title is reported before a missing
    // --text. A link or label left out is passed on as the text null, not as an absent value.
    Message message{args.required("--title"), args.required("--text"), args.get("--link").value_or("null"),
                    args.get("--label").value_or("null")};
    const auto id = store.add(args.required("--app"), message);
    std::cout << id << "\n";
    return 0;
}

int list(const Arguments& args) {
    MessageStore store(args.required("--db"));
    // escaped() leaves no tab or line break inside a text field, so a script can split a row at
    // its tabs into id, app, title, text, link and label.
    for (const StoredMessage& row : store.list(args.get("--app"))) {
        const Message& m = row.message;
        std::cout << row.id << '\t' << escaped(row.app) << '\t' << escaped(m.title) << '\t' << escaped(m.text)
                  << '\t' << escaped(m.link) << '\t' << escaped(m.label) << '\n';
    }
    return 0;
}

int remove(const Arguments& args) {
    MessageStore store(args.required("--db"));
    // Zero and negative ids are usage errors with status 2, whereas an id in range that is not
    // stored gives status 1.
    const auto id = args.number("--id", 1, INT64_MAX);
    if (!store.remove(id)) {
        std::cerr << "brumelka-messages: no message with id " << id << "\n";
        return 1;
    }
    return 0;
}

// Picks the command and turns its outcome into an exit status: 0 for success, 2 for a mistake in
// the call, 1 for other failures. The handlers go from the special to the general: UsageError is a
// std::exception too, and would lose its usage text and its status if that handler came first.
int run(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "serve")
            return serve(Arguments(
                argc, argv, {"--db", "--cert", "--key", "--port", "--host", "--real-ip-header", "--user"},
                {"--http"}, {"--allow-origin", "--trusted-proxy"}));
        if (command == "add") {
            return add(
                Arguments(argc, argv, {"--db", "--app", "--title", "--text", "--link", "--label"}, {}));
        }
        if (command == "list") return list(Arguments(argc, argv, {"--db", "--app"}, {}));
        if (command == "remove") return remove(Arguments(argc, argv, {"--db", "--id"}, {}));
        if (command == "help" || command == "--help" || command == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // Thrown inside the try, so a wrong command takes the same way out as a wrong option.
        throw UsageError(command.empty() ? "no command given" : "unknown command " + command);
    } catch (const UsageError& e) {
        std::cerr << "brumelka-messages: " << e.what() << "\n" << kUsage;
        return 2;
    } catch (const std::invalid_argument& e) {
        std::cerr << "brumelka-messages: refused, nothing stored: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "brumelka-messages: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace
}  // namespace brumelka::server

int main(int argc, char** argv) {
    return brumelka::server::run(argc, argv);
}

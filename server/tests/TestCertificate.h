/*
 * Runs the openssl command as a child process that writes a certificate and its key to the two
 * given paths, and waits for it to end. Failures are gtest fatal assertions, which return from
 * this helper alone, so a caller that cannot go on must check for them itself.
 */
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace brumelka::server::testing_support {

// A throwaway self-signed certificate for 127.0.0.1, made fresh for each run so no key is ever committed.
inline void makeCertificate(const std::string& cert, const std::string& key) {
    std::vector<std::string> args = {BRUMELKA_OPENSSL_COMMAND,
                                     "req",
                                     "-x509",
                                     "-newkey",
                                     "ec",
                                     "-pkeyopt",
                                     "ec_paramgen_curve:prime256v1",
                                     "-nodes",
                                     "-days",
                                     "1",
                                     "-subj",
                                     "/CN=127.0.0.1",
                                     "-addext",
                                     "subjectAltName=IP:127.0.0.1,DNS:localhost",
                                     "-keyout",
                                     key,
                                     "-out",
                                     cert};
    // These pointers lead into the strings of args, which must stay unchanged until the spawn; the
    // null ends the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno, and does not search PATH, so
    // argv[0] must be a path.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(rc, 0) << "cannot run " << argv[0];
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit code means something only after a normal exit, so a child killed by a signal fails
    // here too.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "openssl failed to make a certificate";
}

}  // namespace brumelka::server::testing_support

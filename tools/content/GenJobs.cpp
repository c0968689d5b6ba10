/*
 * Builds generated files by running external programs on several threads, and keeps the record of
 * which output came from which inputs. RunTasks starts workers that take task indexes from one
 * shared counter; each task runs in a work folder of its own, and its result is moved into place
 * at the end. One lock guards the failure list and the onDone calls. BuildState has no lock, so
 * while workers run it should be changed only under that one, from inside onDone.
 */
#include "GenJobs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace gen {

namespace fs = std::filesystem;

std::string Task::Recipe() const {
    std::string r;
    // The size before each file's data and the NUL before each argument keep different inputs from
    // giving the same text: the arguments "ab", "c" and "a", "bc" stay distinct. out and what are
    // left out, so tasks that differ only in these share a recipe.
    for (const auto& [name, data] : files)
        r += "file " + name + " " + std::to_string(data.size()) + "\n" + data + "\n";
    for (const auto& cmd : commands) {
        r += "run";
        for (const auto& a : cmd) r += std::string(1, '\0') + a;
        r += "\n";
    }
    r += "result " + result + "\n";
    return r;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFileAtomic(const fs::path& path, const std::string& data) {
    fs::create_directories(path.parent_path());
    fs::path tmp = path;
    tmp += ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    // A rename within one folder replaces the old file in one step, so a reader never sees half of
    // the new one. Two threads must not write the same path at once, as both would use the same
    // .part file.
    fs::rename(tmp, path);
}

namespace {

std::string Tail(const std::string& text, size_t maxChars) {
    std::string t = text.size() > maxChars ? "..." + text.substr(text.size() - maxChars) : text;
    while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) t.pop_back();
    return t;
}

// Runs argv with stdin from /dev/null and stdout+stderr appended to logFile; returns "" on success.
std::string Run(const std::vector<std::string>& argv, const fs::path& logFile) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Has to come after descriptor 1 is opened on the log, since it makes 2 a copy of 1.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return "cannot start " + argv[0] + ": " + std::strerror(err);
    int status = 0;
    // A signal can interrupt the wait, and EINTR then only means waiting again; giving up would
    // leave the child unreaped.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return "lost " + argv[0] + ": " + std::strerror(errno);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    std::string log;
    try {
        log = ReadFile(logFile);
    } catch (const std::exception&) {
    }
    std::string how = WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                        : "signal " + std::to_string(WTERMSIG(status));
    return argv[0] + " failed (" + how + ")" + (log.empty() ? "" : ": " + Tail(log, 600));
}

std::string Expand(const std::string& arg, const fs::path& work) {
    return arg.rfind("@/", 0) == 0 ? (work / arg.substr(2)).string() : arg;
}

// Returns "" on success.
std::string RunOne(const Task& task, const fs::path& work, const fs::path& outRoot, bool media) {
    std::error_code ec;
    // Work folders are named by task index, so leftovers of an earlier run must go first, or an
    // old result could pass for this task's.
    fs::remove_all(work, ec);
    fs::create_directories(work);
    fs::path target = outRoot / task.out;
    if (!media) {
        WriteFileAtomic(target, task.Recipe());
        return "";
    }
    for (const auto& [name, data] : task.files) WriteFileAtomic(work / name, data);
    for (const auto& cmd : task.commands) {
        std::vector<std::string> argv;
        for (const auto& a : cmd) argv.push_back(Expand(a, work));
        if (std::string err = Run(argv, work / "log.txt"); !err.empty()) return err;
    }
    fs::path result = work / task.result;
    // A program can exit with 0 and still write nothing, so a missing or empty result counts as a
    // failure too.
    if (!fs::exists(result) || fs::file_size(result) == 0) return "no output from " + task.commands.back()[0];
    fs::create_directories(target.parent_path());
    // The work folder is inside the content folder, so this is a rename on one file system.
    fs::rename(result, target);
    fs::remove_all(work, ec);
    return "";
}

}  // namespace

std::vector<TaskFailure> RunTasks(const std::vector<const Task*>& tasks, const fs::path& outRoot,
                                  const fs::path& workRoot, int jobs, bool media,
                                  const std::function<void(const Task&)>& onDone) {
    if (jobs <= 0) jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // No more threads than tasks, but at least one: 8 jobs for 3 tasks start 3 threads.
    jobs = std::min<int>(jobs, static_cast<int>(std::max<size_t>(1, tasks.size())));
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::vector<TaskFailure> failures;
    auto worker = [&]() {
        // The atomic next++ gives each index to exactly one worker. Tasks start in list order but
        // may finish, and so fail, in any order.
        for (size_t i = next++; i < tasks.size(); i = next++) {
            const Task& t = *tasks[i];
            std::string err;
            // An exception that leaves a thread ends the whole program, so it is turned into a
            // failure text here. onDone is called outside the try and therefore must not throw.
            try {
                err = RunOne(t, workRoot / std::to_string(i), outRoot, media);
            } catch (const std::exception& e) {
                err = e.what();
            }
            std::lock_guard<std::mutex> lock(mutex);
            if (err.empty())
                onDone(t);
            else
                failures.push_back({t.out, t.what + " -> " + t.out + ": " + err});
        }
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j) threads.emplace_back(worker);
    for (auto& th : threads) th.join();
    return failures;
}

void BuildState::Load(const fs::path& file) {
    entries_.clear();
    std::ifstream in(file);
    std::string line;
    // Each line is hash, tab, path, split at the first tab. A file that is not there gives no
    // lines and so an empty state, as on a first run.
    while (std::getline(in, line)) {
        size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        entries_[line.substr(tab + 1)] = line.substr(0, tab);
    }
}

void BuildState::Save(const fs::path& file) const {
    std::ostringstream out;
    for (const auto& [path, hash] : entries_) out << hash << '\t' << path << '\n';
    WriteFileAtomic(file, out.str());
}

const std::string* BuildState::Find(const std::string& out) const {
    auto it = entries_.find(out);
    // Points into the map, so it is valid only until the entry is erased or Load clears them all.
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace gen

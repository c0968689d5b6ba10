/*
 * Brings an output directory in line with a source directory, redoing only what changed, and wraps
 * that in a command line. A planner works out the wanted outputs with a hash for each; these are
 * compared with the state kept from the last run, so that an output is skipped, copied, written or
 * queued. Outputs no longer planned are then removed, the queue is run, and the state is saved
 * before failures are thrown as one error. The command line turns that error into an exit code and
 * the returned counts into a summary line.
 */
#include "Build.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>

#include "BuildPlanner.h"
#include "GenJobs.h"

namespace gen {

namespace fs = std::filesystem;
using plan::Output;
using plan::Planner;

namespace {

constexpr const char* kStateFile = ".brumelka-content-state";
constexpr const char* kWorkDir = ".brumelka-content-work";

}  // namespace

BuildStats Build(const BuildOptions& options, std::ostream& log) {
    if (options.src.empty() || options.out.empty()) throw BuildError("SRC and OUT are needed");
    BuildOptions opt = options;
    opt.src = fs::absolute(opt.src).lexically_normal();
    opt.out = fs::absolute(opt.out).lexically_normal();
    // A trailing slash survives normalising and leaves an empty filename: "/data/content/" becomes
    // "/data/content" here.
    if (opt.src.filename().empty()) opt.src = opt.src.parent_path();
    if (opt.out == opt.src) throw BuildError("OUT must differ from SRC");

    Planner planner(opt, log);
    planner.Plan();
    std::map<std::string, Output>& outputs = planner.outputs();

    fs::create_directories(opt.out);
    const fs::path stateFile = opt.out / kStateFile;
    BuildState state;
    state.Load(stateFile);
    // With media off the outputs are stand-ins: never take them for real ones, nor the other way round.
    const std::string mode = opt.media ? "" : "stand-in ";

    BuildStats stats;
    std::vector<const Task*> queue;
    for (auto& [out, o] : outputs) {
        std::string hash = o.kind == Output::Kind::kMake ? mode + o.hash : o.hash;
        const std::string* old = state.Find(out);
        // The file must also exist, so one deleted by hand is produced again although its hash
        // still matches. Its contents are not compared.
        if (old && *old == hash && fs::exists(opt.out / out)) {
            ++stats.upToDate;
            continue;
        }
        switch (o.kind) {
            case Output::Kind::kCopy:
                fs::create_directories((opt.out / out).parent_path());
                fs::copy_file(o.from, opt.out / out, fs::copy_options::overwrite_existing);
                state.Set(out, hash);
                ++stats.copied;
                break;
            case Output::Kind::kWrite:
                WriteFileAtomic(opt.out / out, o.data);
                state.Set(out, hash);
                ++stats.written;
                break;
            case Output::Kind::kMake:
                // Until it is made again, a changed output is not up to date, even when this run fails.
                state.Erase(out);
                // The queue points into the planner's map, so the planner must live, and its
                // outputs stay in place, until RunTasks returns.
                queue.push_back(&o.task);
                break;
        }
    }

    // Outputs of an earlier run that nothing makes any more.
    std::vector<std::string> stale;
    // Names are collected first because erasing entries while walking them could invalidate the
    // iteration.
    for (const auto& [out, hash] : state.entries())
        if (!outputs.count(out)) stale.push_back(out);
    for (const auto& out : stale) {
        std::error_code ec;
        // Counts only files really deleted; one already gone, or one that cannot be removed,
        // raises no error and is forgotten all the same.
        if (fs::remove(opt.out / out, ec)) ++stats.removed;
        state.Erase(out);
    }

    std::vector<TaskFailure> failures;
    if (!queue.empty()) {
        // Outputs about to change are forgotten first, so that an interrupted run never leaves one taken for
        // up to date with the wrong inputs.
        state.Save(stateFile);
        log << "content: making " << queue.size() << " file(s)\n" << std::flush;
        const fs::path work = opt.out / kWorkDir;
        // An output gets its state entry back only through this callback; one not reported stays
        // erased and is queued again by the next run.
        failures = RunTasks(queue, opt.out, work, opt.jobs, opt.media, [&](const Task& t) {
            state.Set(t.out, mode + outputs.at(t.out).hash);
            ++stats.made;
        });
        std::error_code ec;
        fs::remove_all(work, ec);
    }
    // Saved before the throw below, so a partly failed run keeps what it did finish.
    state.Save(stateFile);

    if (!failures.empty()) {
        std::sort(failures.begin(), failures.end(),
                  [](const TaskFailure& a, const TaskFailure& b) { return a.out < b.out; });
        std::string message = std::to_string(failures.size()) + " file(s) could not be made:";
        size_t shown = 0;
        for (const auto& f : failures) {
            // With 25 failures the heading says 25, twenty are listed, and the twenty-first turn
            // adds the dots and stops.
            if (++shown > 20) {
                message += "\n  ...";
                break;
            }
            message += "\n  " + f.message;
        }
        throw BuildError(message);
    }
    return stats;
}

}  // namespace gen

// Returns 0 on success or help, 1 when the build throws and 2 for a bad command line.
int RunBuild(int argc, char** argv) {
    gen::BuildOptions opt;
    std::vector<std::string> positional;
    auto usage = [] {
        std::cerr << "usage: brumelka-content build [--no-media] [--jobs N] [--twemoji DIR] [--fonts DIR] "
                     "SRC OUT\n";
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Advances the loop's own index, so an option's value is not read again as an argument; it
        // is empty when the option comes last.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (a == "--no-media") {
            opt.media = false;
        } else if (a == "--jobs" || a == "--twemoji" || a == "--fonts") {
            auto v = value();
            if (!v) return usage();
            if (a == "--jobs") {
                try {
                    opt.jobs = std::stoi(*v);
                } catch (const std::exception&) {
                    // std::stoi throws both for text that is no number and for one too large for
                    // an int; either ends in the usage message.
                    return usage();
                }
            } else if (a == "--twemoji") {
                opt.twemoji = *v;
            } else {
                opt.fonts = *v;
            }
        } else if (a == "-h" || a == "--help") {
            usage();
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            std::cerr << "brumelka-content build: unknown option " << a << "\n";
            return usage();
        } else {
            positional.push_back(a);
        }
    }
    // Called either with the subcommand as argv[0] or with the program name followed by "build".
    if (positional.size() == 3 && positional[0] == "build") positional.erase(positional.begin());
    if (positional.size() != 2) return usage();
    opt.src = positional[0];
    opt.out = positional[1];
    auto start = std::chrono::steady_clock::now();
    try {
        gen::BuildStats s = gen::Build(opt, std::cerr);
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        char took[32];
        std::snprintf(took, sizeof took, "%.2f", secs);
        std::cout << "content: " << s.made << " made, " << s.written << " written, " << s.copied
                  << " copied, " << s.removed << " removed, " << s.upToDate << " up to date (" << took
                  << " s)\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "brumelka-content build: error: " << e.what() << "\n";
        return 1;
    }
}

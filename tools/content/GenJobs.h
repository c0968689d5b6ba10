#pragma once
// Running the external tools (rsvg-convert, espeak-ng, sox, oggenc) for generated files, in parallel, and the
// state that tells which outputs are up to date.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gen {

// One generated file: input files written into a fresh work folder, then commands run there in order.
// An argument starting with "@/" names a file in the work folder. No shell is involved.
struct Task {
    std::string out;   // output path relative to the content folder
    std::string what;  // what it is made from, for messages: word, list file and line
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::vector<std::string>> commands;
    std::string result;  // work-folder file that becomes the output
    // Everything the output depends on; two tasks with the same recipe make the same file.
    std::string Recipe() const;
};

struct TaskFailure {
    std::string out;
    std::string message;
};

// Runs the tasks on `jobs` threads (0 = one per core). Each task works in workRoot/<n>/ and its result is
// moved to outRoot/<out> only when every command succeeded. With media off the commands are not run and each
// output holds its recipe (for tests of the bookkeeping). onDone is called, serialised, after each success.
std::vector<TaskFailure> RunTasks(const std::vector<const Task*>& tasks, const std::filesystem::path& outRoot,
                                  const std::filesystem::path& workRoot, int jobs, bool media,
                                  const std::function<void(const Task&)>& onDone);

// Output path -> hash of its inputs, kept in the content folder between runs.
class BuildState {
  public:
    void Load(const std::filesystem::path& file);
    void Save(const std::filesystem::path& file) const;  // atomically
    const std::string* Find(const std::string& out) const;
    void Set(const std::string& out, const std::string& hash) { entries_[out] = hash; }
    void Erase(const std::string& out) { entries_.erase(out); }
    const std::map<std::string, std::string>& entries() const { return entries_; }

  private:
    std::map<std::string, std::string> entries_;
};

// Writes data to path through a temporary file and a rename; creates the parent folders.
void WriteFileAtomic(const std::filesystem::path& path, const std::string& data);
std::string ReadFile(const std::filesystem::path& path);

}  // namespace gen

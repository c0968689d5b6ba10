/*
 * Picks a subcommand from the first argument, hands the rest to its Run function and returns that
 * function's result as the exit status. Help that was asked for goes to stdout with status 0; a
 * missing or unknown command puts the usage on stderr with status 2.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "Commands.h"
#include "Create.h"

namespace {

void Usage(std::FILE* out) {
    // The commands' descriptions start in one column.
    std::string create = "  create " + brumelka::content::RecordKindNames() + " [DIR]";
    // Pads to column 49, where the literal rows below start their descriptions; a longer list of
    // kinds, say 60 characters, grows to 61 so one space still parts it from its description.
    create.resize(std::max<std::size_t>(create.size() + 1, 49), ' ');
    std::fputs("usage: brumelka-content COMMAND ...\n", out);
    std::fputs((create + "write a new, empty record into DIR (default .)\n").c_str(), out);
    std::fputs(
        "  check DIR                                      check the content folder DIR\n"
        "  build SOURCE OUT                               build the content folder OUT from SOURCE (a\n"
        "                                                 therapist's own photos and recordings: "
        "SOURCE/words/moje/,\n"
        "                                                 see SOURCE/words/README.md)\n"
        "  sheet SOURCE OUT                               draw a contact sheet of every picture of SOURCE's "
        "word\n"
        "                                                 lists into OUT/<phoneme>.png\n",
        out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        Usage(stderr);
        return 2;
    }
    // A string_view makes the == tests below compare characters, not pointers.
    const std::string_view command = argv[1];
    // Shifted by one, the command name takes the place of argv[0]: "build A B" arrives with argc 3
    // and A at argv[1].
    if (command == "create") return RunCreate(argc - 1, argv + 1);
    if (command == "check") return RunCheck(argc - 1, argv + 1);
    if (command == "build") return RunBuild(argc - 1, argv + 1);
    if (command == "sheet") return RunSheet(argc - 1, argv + 1);
    if (command == "help" || command == "--help" || command == "-h") {
        Usage(stdout);
        return 0;
    }
    std::fprintf(stderr, "brumelka-content: unknown command \"%s\"\n", argv[1]);
    Usage(stderr);
    return 2;
}

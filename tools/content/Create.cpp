/*
 * Carries out the create command: looks up the requested record kind, turns an empty record of it
 * into indented JSON and writes that as a new file in the chosen folder. RunCreate handles the
 * arguments and the printing, while CreateRecord does the work and hands back a status and a
 * message. The usage text and the unknown-kind message both take their names from the game list,
 * so they follow it.
 */
#include "Create.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Commands.h"

namespace brumelka::content {

namespace fs = std::filesystem;

nlohmann::ordered_json EmptyRecord(const RecordKind& kind) {
    // The ordered JSON type keeps insertion order, so the file has "kind" first and then the
    // fields in the order the kind declares them.
    nlohmann::ordered_json j;
    j["kind"] = std::string(kind.name);
    for (const RecordField& field : kind.fields) {
        const std::string name(field.name);
        switch (field.type) {
            case FieldType::PictureList:
            case FieldType::RecordingList:
                j[name] = nlohmann::ordered_json::array();
                break;
            case FieldType::Picture:
            case FieldType::Recording:
                j[name] = nullptr;
                break;
            case FieldType::Number:
                j[name] = 0.0;
                break;
        }
    }
    return j;
}

std::string RecordKindNames() {
    return GameList([](const GameInfo& g) { return std::string(g.record.name); }, "|");
}

CreateResult CreateRecord(std::string_view kindName, const fs::path& dir) {
    const RecordKind* kind = FindRecordKind(kindName);
    if (!kind) {
        const std::string known = GameList([](const GameInfo& g) { return std::string(g.record.name); });
        return {1, "unknown record kind \"" + std::string(kindName) + "\"; one of " + known};
    }
    std::error_code error;
    if (!fs::is_directory(dir, error)) return {1, dir.string() + ": no such folder"};
    const fs::path file = dir / std::string(kind->defaultFile);
    const std::string text = EmptyRecord(*kind).dump(2) + "\n";
    // "x" creates the file only if it does not exist, so a record written meanwhile is not lost either.
    std::FILE* out = std::fopen(file.c_str(), "wx");
    if (!out) {
        if (errno == EEXIST) return {1, file.string() + ": already exists, not overwritten"};
        return {1, file.string() + ": cannot create: " + std::strerror(errno)};
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // fclose stands left of the || so that the file is closed even after a short fwrite. Buffered
    // data may reach the disk only then, so its result counts as well.
    if (std::fclose(out) != 0 || !written) return {1, file.string() + ": write failed"};
    return {0, "wrote " + file.string()};
}

}  // namespace brumelka::content

int RunCreate(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: brumelka-content create %s [DIR]\n",
                     brumelka::content::RecordKindNames().c_str());
        // 2 marks wrong usage, apart from the 1 that CreateRecord gives when it refuses or fails.
        return 2;
    }
    const auto result = brumelka::content::CreateRecord(argv[1], argc == 3 ? argv[2] : ".");
    std::fprintf(result.status == 0 ? stdout : stderr, "%s%s\n",
                 result.status == 0 ? "" : "brumelka-content: ", result.message.c_str());
    return result.status;
}

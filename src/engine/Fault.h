#pragma once
#include <stdexcept>
#include <string>

namespace eng {

// Where a fault happened and why, as every fault of the game and of the content check is written:
// "file: field: why", or "file: why" for a fault of the whole file.
inline std::string FaultText(const std::string& file, const std::string& field, const std::string& why) {
    return file + (field.empty() ? "" : ": " + field) + ": " + why;
}

// Where a component of a scene object is, as faults name it ("Canvas/panel/Button"); one of its fields
// follows after a dot.
inline std::string ComponentPlace(const std::string& objectPath, const std::string& type) {
    return objectPath + "/" + type;
}

// A fault of the content or of the scene set-up. Thrown where it is met; the engine catches it at the
// boundary of the operation (a click, an update, a sequence step, a scene start), logs it once and goes on.
// Where the operation goes on past it, World::ReportFault(file, field, why) logs it in the same words.
class ContentFault : public std::runtime_error {
  public:
    ContentFault(std::string file, std::string field, const std::string& why)
        : std::runtime_error(FaultText(file, field, why)), file_(std::move(file)), field_(std::move(field)) {}
    const std::string& file() const { return file_; }
    const std::string& field() const { return field_; }

  private:
    std::string file_;
    std::string field_;
};

}  // namespace eng

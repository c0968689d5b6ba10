#pragma once
#include <stdexcept>
#include <string>

namespace eng {

// A fault of the content or of the scene set-up. Thrown where it is met; the engine catches it at the
// boundary of the operation (a click, an update, a sequence step, a scene start), logs it once and goes on.
// Its text is "file: field: why", or "file: why" for a fault of the whole file.
class ContentFault : public std::runtime_error {
  public:
    ContentFault(std::string file, std::string field, const std::string& why)
        : std::runtime_error(file + (field.empty() ? "" : ": " + field) + ": " + why),
          file_(std::move(file)),
          field_(std::move(field)) {}
    const std::string& file() const { return file_; }
    const std::string& field() const { return field_; }

  private:
    std::string file_;
    std::string field_;
};

}  // namespace eng

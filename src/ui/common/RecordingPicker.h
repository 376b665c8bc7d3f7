#pragma once

#include <string>
#include <utility>
#include <vector>

namespace velkor::ui {

// What the user did in the file dialog of the open command.
struct PickResult {
    enum class Outcome {
        Confirmed, // paths holds the chosen recordings, in the dialog's order
        Cancelled, // the dialog was closed without a choice
        TooMany,   // the choice did not fit the dialog's 2048-character file-name text
    };
    Outcome outcome = Outcome::Cancelled;
    std::vector<std::string> paths;

    static PickResult Confirmed(std::vector<std::string> chosen) {
        return {Outcome::Confirmed, std::move(chosen)};
    }
    static PickResult Cancelled() { return {Outcome::Cancelled, {}}; }
    static PickResult TooMany() { return {Outcome::TooMany, {}}; }
};

// The open command's file dialog, behind an interface so that tests choose for the user.
class RecordingPicker {
public:
    virtual ~RecordingPicker() = default;
    // Shows the dialog modally and reports what the user chose.
    virtual PickResult PickRecordings() = 0;
};

} // namespace velkor::ui

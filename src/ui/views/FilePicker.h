#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace quelm {

// The open panel the shared views use: one file (or, when allowed, one folder), with a message.
struct PickRequest {
    QString message;
    bool chooseFolders = false; // folders as well as files
    bool imagesOnly = false;
};

// Runs the panel modally; nothing when the user cancels.
std::optional<QString> pickPath(QWidget* parent, const PickRequest& request);

// Tests answer the panel themselves (an empty function restores the real panel).
using PathPicker = std::function<std::optional<QString>(const PickRequest&)>;
void setPathPickerForTesting(PathPicker picker);

} // namespace quelm

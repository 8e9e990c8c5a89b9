#pragma once

#include "library/Console.h"
#include "ui/views/Tag.h"

#include <optional>

namespace quelm {

// The "ADJUSTABLE QUALITY" tag of a console whose emulator (the installed one, else the first listed)
// has quality presets; nothing for any other console. Asked afresh each time it is made.
std::optional<TagContent> qualityTagContent(const Console& console);

// The tag as a widget: hidden, taking no space, when the console's emulator has no presets.
class QualityTag : public Tag {
    Q_OBJECT
public:
    explicit QualityTag(const Console& console, QWidget* parent = nullptr);
    bool offered() const { return offered_; }

private:
    bool offered_;
};

} // namespace quelm

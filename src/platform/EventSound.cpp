#include "platform/EventSound.h"

#include "platform/FeatureModule.h"

#include "modules/ModuleEntryPoints.h"

namespace quelm {

namespace {

// libcanberra, in a module of its own loaded by the first sound a run plays. Without the module every
// play is silent, as without a sound server.
class ModuleEventSound final : public EventSound {
public:
    void play(const QString& eventId) override {
        if (!resolved_) {
            play_ = FeatureModule::function<modules::PlayEventSound>(modules::kSoundModule, modules::kPlayEventSound);
            resolved_ = true;
        }
        if (play_) play_(eventId);
    }

private:
    bool resolved_ = false;
    modules::PlayEventSound* play_ = nullptr;
};

} // namespace

EventSound::~EventSound() = default;

EventSound& EventSound::shared() {
    if (EventSound* standIn = replacement.get()) return *standIn;
    static ModuleEventSound sound;
    return sound;
}

} // namespace quelm

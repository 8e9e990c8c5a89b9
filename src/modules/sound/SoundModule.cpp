// The sound module: the desktop's event sounds through libcanberra, for EventSound
// (platform/EventSound.h), which loads this module on the first sound a run plays.

#include "modules/ModuleEntryPoints.h"

#include <type_traits>

#include <canberra.h>

namespace quelm {

namespace {

// One context for the process, opened on first use; without a sound server every play fails quietly.
class CanberraContext {
public:
    ~CanberraContext() {
        if (context_) ca_context_destroy(context_);
    }
    void play(const QString& eventId) {
        if (!context_ && ca_context_create(&context_) != CA_SUCCESS) {
            context_ = nullptr;
            return;
        }
        const QByteArray id = eventId.toUtf8();
        ca_context_play(context_, 0, CA_PROP_EVENT_ID, id.constData(), CA_PROP_APPLICATION_NAME, "Quelm", nullptr);
    }

private:
    ca_context* context_ = nullptr;
};

} // namespace

extern "C" Q_DECL_EXPORT void quelm_sound_play(const QString& eventId) {
    static CanberraContext canberra;
    canberra.play(eventId);
}

static_assert(std::is_same_v<decltype(quelm_sound_play), modules::PlayEventSound>);

} // namespace quelm

#include "platform/EventSound.h"

#include <canberra.h>

namespace quelm {

namespace {

// libcanberra: one context for the process, opened on first use; without a sound server every play
// fails quietly.
class CanberraEventSound final : public EventSound {
public:
    ~CanberraEventSound() override {
        if (context_) ca_context_destroy(context_);
    }
    void play(const QString& eventId) override {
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

EventSound::~EventSound() = default;

EventSound& EventSound::shared() {
    if (EventSound* standIn = replacement.get()) return *standIn;
    static CanberraEventSound canberra;
    return canberra;
}

} // namespace quelm

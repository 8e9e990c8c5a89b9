#include "platform/EventSound.h"

#include "platform/SharedLibrary.h"

#include <canberra.h>

namespace quelm {

namespace {

// libcanberra (and its sound file readers) is mapped at the first sound.
#define QUELM_CANBERRA_FUNCTIONS(X) X(ca_context_create) X(ca_context_destroy) X(ca_context_play)

struct CanberraLibrary {
    QUELM_CANBERRA_FUNCTIONS(QUELM_LIBRARY_FUNCTION)
};

const CanberraLibrary* canberra() {
    return openLibrary<CanberraLibrary>("libcanberra.so.0", [](void* handle, CanberraLibrary& library) {
        return QUELM_CANBERRA_FUNCTIONS(QUELM_BIND_FUNCTION) true;
    });
}

// libcanberra: one context for the process, opened on first use; without a sound server every play
// fails quietly.
class CanberraEventSound final : public EventSound {
public:
    ~CanberraEventSound() override {
        if (context_) canberra()->ca_context_destroy(context_);
    }
    void play(const QString& eventId) override {
        const CanberraLibrary* lib = canberra();
        if (!lib) return;
        if (!context_ && lib->ca_context_create(&context_) != CA_SUCCESS) {
            context_ = nullptr;
            return;
        }
        const QByteArray id = eventId.toUtf8();
        lib->ca_context_play(context_, 0, CA_PROP_EVENT_ID, id.constData(), CA_PROP_APPLICATION_NAME, "Quelm", nullptr);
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

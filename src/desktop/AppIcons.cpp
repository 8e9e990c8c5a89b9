/*
 * Keeps decoded application icons by application path and size, and checks them against their
 * files on disk in background tasks. Requests collect in `pending_`: `startBatch` runs at once
 * when no `Batch` is alive, or when the last `Batch` ends, and asks once for each distinct key.
 * The background task reads an icon only when it is new or its stamp changed. `apply` then stores
 * the fresh icons, tagged with their batch number, and calls back each request whose receiver
 * still lives and whose icon differs from the one it had when it asked.
 */
#include "desktop/AppIcons.h"

#include "media/Images.h"
#include "platform/Background.h"

#include <QSet>
#include <utility>

namespace quelm {

namespace {
// Icons of applications no longer asked for are let go when this many are kept.
constexpr qsizetype kMostKept = 64;
} // namespace

AppIcons::AppIcons(QObject* parent)
    : QObject(parent) {}

AppIcons::~AppIcons() = default;

QImage AppIcons::kept(const QString& app, int pixels) const { return kept_.value(Key{app, pixels}).icon; }

void AppIcons::request(const QString& app, int pixels, QObject* receiver, std::function<void(const QImage&)> show) {
    const Key key{app, pixels};
    // The icon kept at the moment of the request is recorded, so `apply` can skip the callback
    // when the answer is the same image.
    pending_.append(Request{key, receiver, std::move(show), kept_.value(key).icon});
    if (batching_ == 0) startBatch();
}

AppIcons::Batch::Batch(AppIcons& icons)
    : icons_(icons) {
    ++icons_.batching_;
}

AppIcons::Batch::~Batch() {
    if (--icons_.batching_ == 0 && !icons_.pending_.isEmpty()) icons_.startBatch();
}

void AppIcons::startBatch() {
    QList<Request> requests = std::exchange(pending_, {});
    struct Ask {
        Key key;
        QString stamp; // of the kept icon, if any
        bool known = false;
    };
    QList<Ask> asks;
    QSet<Key> seen;
    for (const Request& r : std::as_const(requests)) {
        // A key asked for twice in one batch is looked at once, but every request for it still
        // gets its callback in `apply`.
        if (seen.contains(r.key)) continue;
        seen.insert(r.key);
        const auto it = kept_.constFind(r.key);
        asks.append(Ask{r.key, it != kept_.constEnd() ? it->stamp : QString(), it != kept_.constEnd()});
    }
    const quint64 batch = ++batches_;
    ++tasks_;
    runInBackground(
        this,
        [asks] {
            QList<Answer> answers;
            for (const Ask& ask : asks) {
                Answer answer{ask.key, installIconStamp(ask.key.app, ask.key.pixels)};
                if (!ask.known || answer.stamp != ask.stamp) {
                    answer.read = true;
                    answer.icon = installIconImage(ask.key.app, ask.key.pixels).value_or(QImage());
                }
                answers.append(answer);
            }
            return answers;
        },
        [this, batch, requests = std::move(requests)](const QList<Answer>& answers) {
            apply(batch, answers, requests);
        });
}

void AppIcons::apply(quint64 batch, const QList<Answer>& answers, const QList<Request>& requests) {
    for (const Answer& answer : answers) {
        if (!answer.read) continue;
        ++reads_;
        const auto it = kept_.constFind(answer.key);
        // A batch that finishes after a newer one never overwrites the newer batch's icon for that
        // key.
        if (it != kept_.constEnd() && it->batch > batch) continue;
        // When 64 icons are kept and a new key arrives, the whole cache is emptied at once, not
        // only its oldest entry.
        if (it == kept_.constEnd() && kept_.size() >= kMostKept) kept_.clear();
        kept_.insert(answer.key, Kept{answer.stamp, answer.icon, batch});
    }
    for (const Request& r : requests) {
        if (!r.receiver) continue;
        const QImage icon = kept_.value(r.key).icon;
        // The same image (same cacheKey), or null both before and now, means nothing changed, so
        // `show` is not called.
        if (icon.cacheKey() == r.shown.cacheKey() || (icon.isNull() && r.shown.isNull())) continue;
        r.show(icon);
    }
}

} // namespace quelm

#pragma once

// Stand-in: the cover-art store. Only the pending cover crop the window root shows as a sheet; the
// covers, logos and caches come with the cover-art work.

#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace quelm {

// A user cover waiting to be framed.
struct CropRequest {
    QUuid gameID;
    QString imagePath;
    friend bool operator==(const CropRequest&, const CropRequest&) = default;
};

class ArtworkStore : public QObject {
    Q_OBJECT
public:
    explicit ArtworkStore(QObject* parent = nullptr) : QObject(parent) {}

    const std::optional<CropRequest>& cropRequest() const { return cropRequest_; }
    void setCropRequest(std::optional<CropRequest> request) {
        if (cropRequest_ == request)
            return;
        cropRequest_ = std::move(request);
        Q_EMIT cropRequestChanged();
    }

Q_SIGNALS:
    void cropRequestChanged();

private:
    std::optional<CropRequest> cropRequest_;
};

} // namespace quelm

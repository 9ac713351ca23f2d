#pragma once

#include <QMetaType>
#include <QSharedPointer>
#include <QVariant>

class QVTLParams;

// One render request: the parameters to apply to the photo, and the uid that comes back with the result.
struct ThumbnailInfo {
  QVariant uid;
  QSharedPointer<QVTLParams> params;
};

Q_DECLARE_METATYPE(ThumbnailInfo)

#include "taobao/SingleSendBody.h"

#include <cstring>
#include <utility>

SingleSendBody::SingleSendBody(QByteArray bytes, QObject* parent)
    : QIODevice(parent), data(std::move(bytes)) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool SingleSendBody::seek(qint64 pos) {
    // Moving forward, or staying where reading stands, is harmless; going back would send bytes again.
    if (pos < 0 || pos > data.size() || (begun && pos < readTo))
        return false;
    readTo = pos;
    return QIODevice::seek(pos);
}

qint64 SingleSendBody::readData(char* out, qint64 maxSize) {
    const qint64 count = qMin(maxSize, qint64(data.size()) - readTo);
    if (count <= 0)
        return 0;
    std::memcpy(out, data.constData() + readTo, size_t(count));
    readTo += count;
    begun = true;
    return count;
}

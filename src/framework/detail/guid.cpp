#include <QUuid>

#include "framework/om.h"

namespace vx {

std::string NewObjectGuid() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toStdString();
}

}  // namespace vx

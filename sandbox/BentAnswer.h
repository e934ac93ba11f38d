#pragma once
// Answers bent as a hostile platform (or a proxy between the program and it) would bend them:
// nothing inside the root, another item's id, or other values than the ones the shop holds.
#include "FaultInjector.h"

#include <QByteArray>

// `answer` as the fault kind bends it; an error answer is passed on unchanged.
QByteArray BendAnswer(const QByteArray& answer, Fault::Kind kind);

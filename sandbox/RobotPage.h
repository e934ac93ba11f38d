#pragma once
// GET /robot/: the messages the chat robots received, newest first, as a page a browser shows (the
// demo puts it beside the program so that a seller sees an alert arrive). It reloads itself.
#include "RobotMessageLog.h"

QByteArray robotMessagesPage(const RobotMessageLog& log);

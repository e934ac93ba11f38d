#pragma once
// Points every server address of this run (gateway, relay, authorization container, login and
// item pages) at a local sandbox platform on `host` ("127.0.0.1:PORT"), for the demo and the tests.
#include <QString>

void RouteToSandbox(const QString& host);

#pragma once
// Wrong through angle brackets; the commented-out include below is no include.
#include <accounts/Account.h>
// #include "journal/Journal.h"

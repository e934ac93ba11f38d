// Right: its own subsystem and a lower floor. Wrong: a neighbour on its floor.
#include "accounts/Account.h"
#include "links/LinkList.h"
#include "store/Thing.h"

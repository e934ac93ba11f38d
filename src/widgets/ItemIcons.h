#pragma once
// The small picture at the start of a list row: 0 an ordinary item, 1 an item supplied through
// distribution (the row's is_fenxiao).
#include <QIcon>

QIcon ItemIcon(int number);

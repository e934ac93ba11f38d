#pragma once
// Small text operations shared by the whole program: cutting values out of pages and
// flattened responses, splitting, quoting for SQL literals, and number checks.
#include <QString>
#include <QStringList>

// Text after the first `start` up to the next `end`; empty when either is missing.
// An empty start marker means the beginning, an empty end marker the end of the text.
QString ExtractBetween(const QString& text, const QString& start, const QString& end);

// Cuts at each separator (removed). With maximum > 0 at most `maximum` cuts are made and
// the rest stays in the last element. The last element is always added, even when empty.
// Lets pending window events run between cuts, so huge responses do not freeze the window.
QStringList SplitText(const QString& text, const QString& separator, int maximum);

// The same without a maximum and without letting events run.
QStringList SplitSimple(const QString& text, QChar separator);

// Number of (possibly overlapping) positions at which `sub` occurs in `text`.
int CountOccurrences(const QString& sub, const QString& text);

// 1-based position of the n-th occurrence of `ch` in `text`; 0 when there are fewer.
int NthCharPosition(int n, QChar ch, const QString& text);

// Every single quote doubled, for use inside an SQL string literal.
QString QuoteSql(const QString& text);

// Digits with at most one '.', not empty, not beginning or ending with '.'.
bool IsDecimalText(const QString& text);

// Enter becomes Tab (focus moves on); other keys pass unchanged.
QChar EnterAsTab(QChar key);

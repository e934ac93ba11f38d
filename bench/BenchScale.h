#pragma once
// How big the scenarios' shops are: each size (rows, answers, links, lines, items) is its full shop
// size times one factor, given by --scale and 1 unless given. The goals stay those of the full size.
#include <QString>
#include <optional>

// The largest factor: the biggest shop (500,000 pairs) must still count in an int.
constexpr double kLargestBenchScale = 1000;

// The factor of "--scale N": a number above 0 and at most kLargestBenchScale; nullopt otherwise.
std::optional<double> parseBenchScale(const QString& text);
void setBenchScale(double factor);
double benchScale();
// A full-size count at the bench's scale; never below 1, so every scenario still has work to do.
int scaled(int fullSize);

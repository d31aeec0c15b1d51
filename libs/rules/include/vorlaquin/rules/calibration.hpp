// Fractional ranks for comparing the system's volume estimates with reported popularity (the
// calibration view computes a Spearman correlation from two such rank lists). Pure.
#pragma once

#include <vector>

namespace vorlaquin::rules {

// Element k is the 1-based rank of values[k] in ascending order (IEEE total order: NaNs rank after
// every number and each NaN on its own); equal values share the mean of their ranks, and -0.0
// equals +0.0.
std::vector<double> average_ranks(const std::vector<double>& values);

}  // namespace vorlaquin::rules

// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/kernel.h"

#include <cmath>

// The header's extern declaration gives this const external linkage.
const double pi = 4.0 * std::atan(1.0);

#include "output/format.h"

#include <gtest/gtest.h>

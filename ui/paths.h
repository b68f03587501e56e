#pragma once

// The windows join paths by the same rule as the sorting model.
#include "sorting/paths.h"

// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "platform/error_number.h"

namespace zubrik {

// Why an operation failed, in the window's Japanese, to follow a failure message.
QString reasonText(ErrorNumber error);

}  // namespace zubrik

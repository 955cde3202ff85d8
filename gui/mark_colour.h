#pragma once

#include <QColor>

namespace veltrace {

// The colour of the user's marks wherever a window draws them: the list, the overview, the flow.
inline const QColor kMarkColour(0x1e, 0x64, 0xc8);

}  // namespace veltrace

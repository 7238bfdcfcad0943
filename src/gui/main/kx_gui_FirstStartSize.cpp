// kx_gui_FirstStartSize.cpp: the main window's size at the very first start
#include "gui/main/kx_gui_FirstStartSize.h"
#include <algorithm>

namespace {

constexpr QSize kSmallest(800, 560); // the file list and both trees still show side by side
constexpr QSize kLargest(1400, 1000); // wider only spreads the columns apart
constexpr double kShare = 0.8;

int fit(int Available, int Smallest, int Largest)
{
    return std::clamp(int(Available * kShare), std::min(Smallest, Available), Largest);
}

} // namespace

QSize FirstStartSize(const QSize& Available)
{
    return { fit(Available.width(), kSmallest.width(), kLargest.width()),
        fit(Available.height(), kSmallest.height(), kLargest.height()) };
}

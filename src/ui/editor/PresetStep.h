#pragma once

namespace Korvel::UI
{
// The row the header's preset arrows go to in a list of `rows` presets, wrapping at both ends. `selected` is
// the single selected row, or -1 for none. The result is -1 when there is nothing to go to (an empty list).
struct PresetStep
{
    static int next(int selected, int rows)
    {
        if (rows <= 0) return -1;
        const int target = selected >= 0 ? selected + 1 : 0;
        return target >= rows ? 0 : target;
    }

    // From none, the first row or a row beyond the list: the last row.
    static int previous(int selected, int rows)
    {
        if (rows <= 0) return -1;
        return selected >= 1 && selected <= rows ? selected - 1 : rows - 1;
    }
};
} // namespace Korvel::UI

/*
 * Lookups over a loaded layout. Each one scans in layout order and returns a pointer into the
 * bands (or their controls) for the first match, or nullptr when none matches.
 */
#include "reporting/layout.h"

#include <algorithm>

namespace reporting {

int Band::dynamicTextCount() const
{
    return int(std::count_if(controls.begin(), controls.end(),
                             [](const Control& c) { return c.isDynamicText(); }));
}

// The pointer stays valid only while the bands vector is not resized.
const Band* ReportLayout::band(BandType type) const
{
    for (const Band& b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

const Band* ReportLayout::bandNamed(const QString& name) const
{
    for (const Band& b : bands)
        if (b.name == name)
            return &b;
    return nullptr;
}

const Control* ReportLayout::control(const QString& name) const
{
    for (const Band& b : bands)
        for (const Control& c : b.controls)
            if (c.name == name)
                return &c;
    return nullptr;
}

}  // namespace reporting

/*
 * A rectangle in points, compared member by member; the screen's bounds.
 */
#pragma once

namespace uikit {

struct CGRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const CGRect&, const CGRect&) = default;
};

} // namespace uikit

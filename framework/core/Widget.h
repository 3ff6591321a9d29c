#pragma once
// The root of the widget classes as the application object sees it: a
// widget is deleted through its virtual destructor (safe deletion).

namespace Kiln {

class Widget {
public:
    virtual ~Widget() = default;
};

} // namespace Kiln

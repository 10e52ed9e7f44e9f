#pragma once

#include <QCoreApplication>

namespace reporting::fixtures {

// The one application object of a test process; it lives until the process ends.
template <typename App>
void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    new App(argc, argv);
}

}  // namespace reporting::fixtures

#include "startup/tarv_program.h"
#include "ui/application.h"
#include "ui/message_box.h"

int main(int, char** argv)
{
    // The program reads no command line: the toolkit is not given one either.
    int toolkitArgc = 1;
    ui::Application app(toolkitArgc, argv);
    try {
        runTarv(app);
    } catch (const std::exception& failure) {
        ui::showLastResortBox(failure);
        return 1;
    }
    return 0;
}

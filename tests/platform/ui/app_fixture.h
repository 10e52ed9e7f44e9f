#pragma once

#include "ui/application.h"
#include "ui/message_box.h"

#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace testing_support {

// Keeps every message box that would have been shown, answering OK (or
// what `answer` says).
class RecordingPresenter : public ui::MessagePresenter {
public:
    int show(const ui::MessageBoxRequest& request) override
    {
        shown.push_back(request);
        if (onShow)
            onShow(request);
        return answer;
    }
    std::vector<ui::MessageBoxRequest> shown;
    std::function<void(const ui::MessageBoxRequest&)> onShow;
    int answer = ui::ButtonOk;
};

// A fresh application object per test, with message boxes recorded.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "tarv";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<ui::Application>(argc, argv);
        ui::setMessagePresenter(&boxes);
    }
    void TearDown() override
    {
        ui::setMessagePresenter(nullptr);
        app.reset();
    }

    // Runs `step` once the next message loop (a modal one, say) is running.
    static void whenLoopRuns(std::function<void()> step, int delayMs = 0)
    {
        QTimer::singleShot(delayMs, std::move(step));
    }

    std::unique_ptr<ui::Application> app;
    RecordingPresenter boxes;
};

}  // namespace testing_support
